#pragma once
// Standard Base64 (alphabet A-Z a-z 0-9 + /, "=" padding) for the stored cipher values.
#include <cstddef>
#include <cstdint>
#include <string>

std::string Base64Encode(const void* data, size_t length);

// Decodes into at most `capacity` bytes and returns how many were written. Reading stops at the
// end of the text, at the first "=", or when the output is full; characters outside the
// alphabet are skipped.
size_t Base64Decode(const char* text, uint8_t* out, size_t capacity);
