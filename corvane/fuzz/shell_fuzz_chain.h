#pragma once
// Shared by the shell's network-reply fuzz targets: the check, and a chain of answers in one input.
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"

// A chain of answers in one input: each led by its u16 length (cut to what is left).
struct ShellFuzzChain {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool Next(const char*& chunk, size_t& n) {
        if (at + 2 > size) return false;
        n = (size_t)data[at] | (size_t)data[at + 1] << 8;
        at += 2;
        if (n > size - at) n = size - at;
        chunk = reinterpret_cast<const char*>(data + at);
        at += n;
        return true;
    }
};
