/*
 * Enciphers 8-byte blocks with a Blowfish variant and wraps short texts in it. The constructor
 * allocates the tables and keys them once; afterwards the block methods only read them.
 * encipherText pads, enciphers and then encodes; decipherText decodes, deciphers and cuts at the
 * first zero, both through the one shared cipher of ConfigCipher. Without tables the block calls
 * leave their data as it was.
 */
#include "BlowfishCipher.h"

#include <cstring>
#include <new>

#include "Base64.h"

const uint32_t kBlowfishPiWords[BlowfishCipher::kPWords + 4 * 256] = {
#include "blowfish_pi.inc"
};

const char kConfigCipherKey[] = "vormelqir.zu.KTQ.P.4";

namespace {
constexpr size_t kPBufferBytes = 128;   // the P array's buffer, larger than its 72 bytes
constexpr size_t kTextBufferBytes = 64;

uint32_t LoadLE(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void StoreLE(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}
}  // namespace

BlowfishCipher::BlowfishCipher(const char* key, size_t keyLength) {
    m_p = new (std::nothrow) uint32_t[kPBufferBytes / sizeof(uint32_t)]();
    m_s = new (std::nothrow) uint32_t[4 * 256]();
    // If one allocation fails the other is released too, so the later checks of m_p alone also
    // cover m_s.
    if (!m_p || !m_s) {
        delete[] m_p;
        delete[] m_s;
        m_p = m_s = nullptr;
        return;
    }
    // A length of 0 means a zero-terminated key; one with zero bytes inside needs its length
    // given.
    if (key) Schedule(key, keyLength ? keyLength : strlen(key));
}

BlowfishCipher::~BlowfishCipher() {
    delete[] m_p;
    delete[] m_s;
}

uint32_t BlowfishCipher::F(uint32_t x) const {
    const uint32_t* s0 = m_s;
    const uint32_t* s1 = m_s + 256;
    const uint32_t* s2 = m_s + 512;
    const uint32_t* s3 = m_s + 768;
    return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
}

void BlowfishCipher::EncipherBlock(uint32_t& left, uint32_t& right) const {
    if (!m_p) return;
    // Works on local copies because Schedule passes elements of the tables themselves: left and
    // right may be the very words read here as subkeys.
    uint32_t l = left ^ m_p[0], r = right;
    for (int i = 1; i <= kRounds; i += 2) {
        r ^= F(l) ^ m_p[i];
        l ^= F(r) ^ m_p[i + 1];
    }
    left = r ^ m_p[kRounds + 1];
    right = l;
}

void BlowfishCipher::DecipherBlock(uint32_t& left, uint32_t& right) const {
    // The same rounds with the P words taken from last to first, which undoes EncipherBlock.
    if (!m_p) return;
    uint32_t l = left ^ m_p[kRounds + 1], r = right;
    for (int i = kRounds; i >= 1; i -= 2) {
        r ^= F(l) ^ m_p[i];
        l ^= F(r) ^ m_p[i - 1];
    }
    left = r ^ m_p[0];
    right = l;
}

// Standard Blowfish chains one block, started at zero, through every table entry. This schedule
// instead enciphers each pair of entries in place as it stands, and widens key bytes as signed
// values; the stored passwords of every installation depend on exactly this.
void BlowfishCipher::Schedule(const char* key, size_t keyLength) {
    memcpy(m_p, kBlowfishPiWords, kPWords * sizeof(uint32_t));
    memcpy(m_s, kBlowfishPiWords + kPWords, 4 * 256 * sizeof(uint32_t));
    if (keyLength == 0) return;
    size_t k = 0;
    for (int j = 0; j < kPWords; ++j) {
        uint32_t word = 0;
        for (int b = 0; b < 4; ++b) {
            // A byte from 0x80 up sets all bits above its place: 0x80 as second byte gives
            // 0xFF800000, covering the first.
            const int32_t widened = (signed char)key[(k + b) % keyLength];
            word |= (uint32_t)widened << (24 - 8 * b);
        }
        k = (k + 4) % keyLength;
        m_p[j] ^= word;
    }
    // P must be finished before the S-boxes, as each call already uses the entries replaced by
    // earlier ones.
    for (int j = 0; j < kPWords; j += 2) EncipherBlock(m_p[j], m_p[j + 1]);
    for (int box = 0; box < 4; ++box) {
        uint32_t* s = m_s + 256 * box;
        for (int j = 0; j < 256; j += 2) EncipherBlock(s[j], s[j + 1]);
    }
}

void BlowfishCipher::EachBlock(void* data, size_t length, void (BlowfishCipher::*block)(uint32_t&, uint32_t&) const) const {
    if (!m_p || !data) return;
    auto* p = static_cast<unsigned char*>(data);
    for (size_t i = 0; i + 8 <= length; i += 8) {
        uint32_t l = LoadLE(p + i), r = LoadLE(p + i + 4);
        (this->*block)(l, r);
        StoreLE(p + i, l);
        StoreLE(p + i + 4, r);
    }
}

void BlowfishCipher::encipher(void* data, size_t length) const { EachBlock(data, length, &BlowfishCipher::EncipherBlock); }

void BlowfishCipher::decipher(void* data, size_t length) const { EachBlock(data, length, &BlowfishCipher::DecipherBlock); }

const BlowfishCipher& ConfigCipher() {
    static const BlowfishCipher cipher(kConfigCipherKey);
    return cipher;
}

bool encipherText(std::string& out, const std::string& plain) {
    out.clear();
    // 63 bytes pad to 64, exactly the buffer; 5 bytes pad to 8 and give 12 Base64 characters.
    if (plain.size() > kCipherTextMaxBytes) return false;
    unsigned char buffer[kTextBufferBytes] = {};
    memcpy(buffer, plain.data(), plain.size());
    const size_t padded = (plain.size() + 7) / 8 * 8;
    ConfigCipher().encipher(buffer, padded);
    out = Base64Encode(buffer, padded);
    return true;
}

std::string decipherText(const char* base64) {
    unsigned char buffer[kTextBufferBytes + 1] = {};
    const size_t n = Base64Decode(base64, buffer, kTextBufferBytes);
    ConfigCipher().decipher(buffer, n);
    // The search for the zero stops at n, since a full 64 bytes may hold none; null text gives n =
    // 0 and an empty string.
    return std::string(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), n));
}
