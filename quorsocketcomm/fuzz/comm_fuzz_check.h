#pragma once
// Shared by the connection's fuzz targets: a failed check aborts, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#define COMM_FUZZ_CHECK(cond)                                                       \
    do {                                                                            \
        if (!(cond)) {                                                              \
            fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            abort();                                                                \
        }                                                                           \
    } while (0)
