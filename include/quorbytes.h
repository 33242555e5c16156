#pragma once
// Little-endian 32-bit fields of records, requests, replies and files, and the one-to-one
// widening of byte text. Header-only: the terminal, the codecs, the tools and the tests all use
// these and sit above nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

namespace quor {

// The field at `at`; the caller has checked that four bytes are there.
inline uint32_t ReadU32(const void* at) {
    const unsigned char* p = static_cast<const unsigned char*>(at);
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// The field at offset `at` of `bytes`; 0 when fewer than four bytes are there.
inline uint32_t ReadU32(const std::string& bytes, size_t at) {
    return at <= bytes.size() && bytes.size() - at >= 4 ? ReadU32(bytes.data() + at) : 0;
}

// Writes the field at `at`; the caller has checked the room.
inline void PutU32(void* at, uint32_t v) {
    unsigned char* p = static_cast<unsigned char*>(at);
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}
// Writes the field at offset `at` of `out`; nothing when fewer than four bytes are there.
inline void PutU32(std::string& out, size_t at, uint32_t v) {
    if (at <= out.size() && out.size() - at >= 4) PutU32(&out[at], v);
}
// Appends the field to the end of `out`.
inline void AppendU32(std::string& out, uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    PutU32(&out[at], v);
}

// Each byte as the character of the same value (Latin-1): for texts that are ASCII by contract,
// and for names whose code page is not known, where a byte must never be lost or merged.
inline std::wstring Widen(const char* text, size_t n) {
    std::wstring out(n, L'\0');
    for (size_t i = 0; i < n; ++i) out[i] = (wchar_t)(unsigned char)text[i];
    return out;
}
inline std::wstring Widen(const std::string& text) { return Widen(text.data(), text.size()); }

}  // namespace quor
