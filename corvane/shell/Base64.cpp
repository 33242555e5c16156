/*
 * Turns bytes into Base64 text and back. The encoder packs up to three bytes into a 24-bit group
 * and cuts it into four 6-bit indexes; the decoder shifts indexes into an accumulator and takes a
 * byte out as soon as eight bits are there.
 */
#include "Base64.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encode(const void* data, size_t length) {
    const auto* in = static_cast<const uint8_t*>(data);
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const size_t n = length - i < 3 ? length - i : 3;
        // A lone last byte 0x4D makes the group 0x4D0000, giving indexes 19 and 16: "TQ==".
        uint32_t group = (uint32_t)in[i] << 16;
        if (n > 1) group |= (uint32_t)in[i + 1] << 8;
        if (n > 2) group |= in[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

size_t Base64Decode(const char* text, uint8_t* out, size_t capacity) {
    if (!text || !out) return 0;
    size_t written = 0;
    uint32_t bits = 0;
    int pending = 0;   // bits held in `bits`
    for (const char* p = text; *p && *p != '=' && written < capacity; ++p) {
        const int v = ValueOf(*p);
        if (v < 0) continue;
        bits = (bits << 6) | (uint32_t)v;
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            // Bits already written stay above the pending ones; the cast to a byte drops them.
            out[written++] = (uint8_t)(bits >> pending);
        }
    }
    return written;
}
