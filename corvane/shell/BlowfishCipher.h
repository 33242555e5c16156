#pragma once
// The cipher that keeps the passwords of the system configuration ([remote] password and
// [proxy] proxypasswd) unreadable at a glance: a Blowfish variant under a key fixed in the
// program, then Base64. It is obfuscation, not protection: anyone holding the program can read
// the values back. Stored files depend on its exact tables, so it stays as it is.
//
// Blocks are 8 bytes: the left half is the little-endian word of bytes 0..3, the right half that
// of bytes 4..7. The key schedule differs from standard Blowfish (see the .cpp); values written
// under one cannot be read under the other.
#include <cstddef>
#include <cstdint>
#include <string>

class BlowfishCipher {
public:
    static constexpr int kRounds = 16;
    static constexpr int kPWords = kRounds + 2;

    // Allocates both arrays zeroed and, when a key is given, runs the key schedule. Without its
    // arrays (allocation failed) the object leaves all data unchanged.
    explicit BlowfishCipher(const char* key = nullptr, size_t keyLength = 0);
    ~BlowfishCipher();
    BlowfishCipher(const BlowfishCipher&) = delete;
    BlowfishCipher& operator=(const BlowfishCipher&) = delete;

    // Electronic code book over length / 8 whole blocks in place; a shorter tail is left.
    void encipher(void* data, size_t length) const;
    void decipher(void* data, size_t length) const;

    void EncipherBlock(uint32_t& left, uint32_t& right) const;
    void DecipherBlock(uint32_t& left, uint32_t& right) const;

    // The tables as the key schedule left them (null without arrays); for tests.
    const uint32_t* PArray() const { return m_p; }
    const uint32_t* SBoxes() const { return m_s; }

private:
    uint32_t F(uint32_t x) const;
    // Runs `block` over the whole blocks of the buffer, little-endian halves.
    void EachBlock(void* data, size_t length, void (BlowfishCipher::*block)(uint32_t&, uint32_t&) const) const;
    void Schedule(const char* key, size_t keyLength);

    uint32_t* m_p = nullptr;   // 18 words, kept in a 128-byte buffer
    uint32_t* m_s = nullptr;   // 4 x 256 words
};

// The initial tables (hexadecimal digits of pi): 18 words of P, then S0..S3.
extern const uint32_t kBlowfishPiWords[BlowfishCipher::kPWords + 4 * 256];

// The key every configuration password is stored under.
extern const char kConfigCipherKey[];

// The process-wide cipher under kConfigCipherKey, built on first use.
const BlowfishCipher& ConfigCipher();

// The longest plain text (system code page bytes) that fits the 64-byte buffer of the stored form.
constexpr size_t kCipherTextMaxBytes = 63;

// Pads the plain bytes with zeros to a multiple of 8 (none for a length that already is one; an
// empty text gives no blocks), enciphers them with ConfigCipher and writes their Base64 form.
// False, with `out` cleared, when the text is longer than kCipherTextMaxBytes.
bool encipherText(std::string& out, const std::string& plain);
// Decodes at most 64 bytes of Base64, deciphers the whole blocks and returns the bytes up to the
// first zero. Text that is not the product of encipherText gives meaningless bytes, never more
// than 64 of them.
std::string decipherText(const char* base64);
