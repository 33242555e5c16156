// The password cipher against a second implementation written here from the algorithm's
// description: its own pi digits (a different arctangent formula in fixed point), its own
// rounds in the swap form, its own key schedule and its own Base64. Every expected value below
// comes from that implementation, so the two must agree bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Base64.h"
#include "BlowfishCipher.h"

namespace {

// ---- pi in fixed point: word 0 the integer part, then 32 fractional bits a word ----------------
using Fixed = std::vector<uint32_t>;

// Long division from the most significant word down. The remainder stays below d, so each quotient
// fits 32 bits: {1, 0} / 2 gives {0, 0x80000000}.
void DivSmall(Fixed& a, uint32_t d) {
    uint64_t rem = 0;
    for (uint32_t& w : a) {
        const uint64_t cur = (rem << 32) | w;
        w = (uint32_t)(cur / d);
        rem = cur % d;
    }
}
// Works from the least significant word up. A carry out of word 0 is dropped, so the product's
// integer part must fit 32 bits.
void MulSmall(Fixed& a, uint32_t m) {
    uint64_t carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const uint64_t cur = (uint64_t)a[i] * m + carry;
        a[i] = (uint32_t)cur;
        carry = cur >> 32;
    }
}
// Adds or subtracts from the last word up; b needs at least as many words as a. For {1, 0} - {0,
// 1} the last word becomes 0xFFFFFFFF and the borrow leaves 0 in word 0.
void AddTo(Fixed& a, const Fixed& b, bool subtract) {
    int64_t carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const int64_t cur = (int64_t)a[i] + (subtract ? -(int64_t)b[i] : (int64_t)b[i]) + carry;
        a[i] = (uint32_t)cur;
        carry = cur >> 32;   // arithmetic shift: -1 borrows
    }
}
bool IsZero(const Fixed& a) {
    for (uint32_t w : a)
        if (w) return false;
    return true;
}
// atan(1/x) = 1/x - 1/(3x^3) + 1/(5x^5) - ...
Fixed AtanInverse(uint32_t x, size_t words) {
    // power holds 1/x^n, starting at 1/x. x must be at least 2: with 1 the power would never
    // shrink to zero and the loop would not end.
    Fixed power(words, 0), total(words, 0);
    power[0] = 1;
    DivSmall(power, x);
    for (uint32_t n = 1, k = 0; !IsZero(power); n += 2, ++k) {
        Fixed term = power;
        DivSmall(term, n);
        // Odd k subtracts, which gives the series its alternating signs.
        AddTo(total, term, k % 2 == 1);
        DivSmall(power, x);
        DivSmall(power, x);
    }
    return total;
}
// pi = 48 atan(1/18) + 32 atan(1/57) - 20 atan(1/239) (Gauss); the fractional words.
std::vector<uint32_t> PiFractionWords(size_t count) {
    // For 1042 fractional words this is 1046 words. Each division drops a remainder, and the three
    // extra words keep the summed error out of the words returned.
    const size_t words = 1 + count + 3;   // guard words against truncation in the series
    Fixed a = AtanInverse(18, words), b = AtanInverse(57, words), c = AtanInverse(239, words);
    MulSmall(a, 48);
    MulSmall(b, 32);
    MulSmall(c, 20);
    // Roughly 2.6639 + 0.5613 - 0.0837 = 3.1416, so no step goes negative and word 0 must end as
    // 3.
    AddTo(a, b, false);
    AddTo(a, c, true);
    EXPECT_EQ(a[0], 3u);
    return std::vector<uint32_t>(a.begin() + 1, a.begin() + 1 + count);
}

// 18 words for P and 4 * 256 for S, computed on first use and then shared by every Reference.
const std::vector<uint32_t>& ReferencePi() {
    static const std::vector<uint32_t> words = PiFractionWords(18 + 1024);
    return words;
}

// ---- the reference cipher ------------------------------------------------------------------
struct Reference {
    // The constructor fills both tables from pi, mixes the key into P, then replaces all entries
    // by running Encrypt over them.
    uint32_t P[18];
    uint32_t S[4][256];

    uint32_t F(uint32_t x) const {
        const unsigned a = x >> 24, b = (x >> 16) & 255, c = (x >> 8) & 255, d = x & 255;
        return ((S[0][a] + S[1][b]) ^ S[2][c]) + S[3][d];
    }
    void Encrypt(uint32_t& xl, uint32_t& xr) const {
        // Each round swaps the halves, so the swap after the loop undoes the last one before P[16]
        // and P[17] are applied.
        for (int i = 0; i < 16; ++i) {
            xl ^= P[i];
            xr ^= F(xl);
            std::swap(xl, xr);
        }
        std::swap(xl, xr);
        xr ^= P[16];
        xl ^= P[17];
    }
    // The key must not be empty: the index is taken modulo its size.
    explicit Reference(const std::string& key) {
        const std::vector<uint32_t>& pi = ReferencePi();
        for (int i = 0; i < 18; ++i) P[i] = pi[i];
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 256; ++i) S[b][i] = pi[18 + 256 * b + i];
        size_t j = 0;
        for (int i = 0; i < 18; ++i) {
            uint32_t data = 0;
            for (int k = 0; k < 4; ++k) {
                // A byte above 0x7F widens to a negative number and sets all the bits above it,
                // overwriting the bytes before it. The key bytes 80 FF 7A C3 give 0xFFFFFFC3,
                // where unsigned bytes would give 0x80FF7AC3.
                data = (data << 8) | (uint32_t)(int32_t)(int8_t)key[j];
                // The key repeats without a break across words: "abcde" gives "abcd", then "eabc".
                j = (j + 1) % key.size();
            }
            P[i] ^= data;
        }
        // Each pair in place, not one chained block; the pair is read out first, since the
        // rounds read the very entries being replaced.
        auto inPlace = [this](uint32_t& a, uint32_t& b) {
            uint32_t l = a, r = b;
            Encrypt(l, r);
            a = l;
            b = r;
        };
        // P goes first, since the S entries are then encrypted with the finished P. Another order
        // would give different tables.
        for (int i = 0; i < 18; i += 2) inPlace(P[i], P[i + 1]);
        for (int b = 0; b < 4; ++b)
            for (int i = 0; i < 256; i += 2) inPlace(S[b][i], S[b][i + 1]);
    }
    // ECB over little-endian halves.
    std::string EncryptBytes(std::string bytes) const {
        // Only whole blocks are taken. With 19 bytes the loop runs at 0 and 8, and the last three
        // bytes stay as they are.
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            uint32_t l = 0, r = 0;
            // Going from byte 3 down to 0 makes the first byte the lowest: "0123" is read as
            // 0x33323130.
            for (int k = 3; k >= 0; --k) {
                l = (l << 8) | (uint8_t)bytes[i + k];
                r = (r << 8) | (uint8_t)bytes[i + 4 + k];
            }
            Encrypt(l, r);
            for (int k = 0; k < 4; ++k) {
                bytes[i + k] = (char)(l >> (8 * k));
                bytes[i + 4 + k] = (char)(r >> (8 * k));
            }
        }
        return bytes;
    }
};

// Base64 through a string of bits.
std::string ReferenceBase64(const std::string& bytes) {
    // "f" is 01100110, filled up to 011001 100000, which are the indexes 25 and 32: "Zg", then
    // "==" to complete four characters.
    std::string bits;
    for (unsigned char c : bytes)
        for (int k = 7; k >= 0; --k) bits += (c >> k) & 1 ? '1' : '0';
    while (bits.size() % 6) bits += '0';
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 6) out += alphabet[std::stoi(bits.substr(i, 6), nullptr, 2)];
    while (out.size() % 4) out += '=';
    return out;
}

}  // namespace

TEST(BlowfishCipher, GeneratedPiTablesAreThePiDigits) {
    const std::vector<uint32_t>& pi = ReferencePi();
    // ASSERT stops at the first wrong word, since one slip in the digits would otherwise report
    // hundreds.
    for (size_t i = 0; i < pi.size(); ++i) ASSERT_EQ(kBlowfishPiWords[i], pi[i]) << "word " << i;
}

TEST(BlowfishCipher, KeyScheduleAndBlocksMatchTheReference) {
    struct Case {
        const char* what;
        std::string key;
    } cases[] = {
        {"the configuration key", kConfigCipherKey},
        {"a one-byte key", "k"},
        {"a length that is no multiple of 4", "abcde"},
        {"bytes above 0x7F widen as signed", std::string("\x80\xFFz\xC3\xA9", 5)},
        {"a 56-byte key", std::string(56, 'q')},
    };
    const uint32_t blocks[][2] = {{0, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x01234567u, 0x89ABCDEFu}, {1, 0x80000000u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BlowfishCipher mine(c.key.data(), c.key.size());
        const Reference ref(c.key);
        // The tables are compared before any block, so a wrong key schedule is reported as such
        // and not as a wrong round.
        ASSERT_EQ(memcmp(mine.PArray(), ref.P, sizeof ref.P), 0);
        ASSERT_EQ(memcmp(mine.SBoxes(), ref.S, sizeof ref.S), 0);
        for (const auto& b : blocks) {
            uint32_t l = b[0], r = b[1], el = b[0], er = b[1];
            mine.EncipherBlock(l, r);
            ref.Encrypt(el, er);
            EXPECT_EQ(l, el);
            EXPECT_EQ(r, er);
            // Deciphering starts from the enciphered halves and must return the original block.
            mine.DecipherBlock(l, r);
            EXPECT_EQ(l, b[0]);
            EXPECT_EQ(r, b[1]);
        }
    }
}

TEST(BlowfishCipher, BuffersAreWholeLittleEndianBlocksAndTheTailStays) {
    const BlowfishCipher mine(kConfigCipherKey);
    const Reference ref(kConfigCipherKey);
    std::string data = "0123456789abcdefXYZ";   // two blocks and a 3-byte tail
    const std::string expected = ref.EncryptBytes(data);
    mine.encipher(&data[0], data.size());
    EXPECT_EQ(data, expected);
    EXPECT_EQ(data.substr(16), "XYZ");
    mine.decipher(&data[0], data.size());
    EXPECT_EQ(data, "0123456789abcdefXYZ");

    std::string shortText = "1234567";   // shorter than a block: untouched
    mine.encipher(&shortText[0], shortText.size());
    EXPECT_EQ(shortText, "1234567");
}

TEST(BlowfishCipher, KeylessObjectHasZeroTablesAndKeepsItsShape) {
    const BlowfishCipher empty;
    // ASSERT, because the loop below reads through this pointer.
    ASSERT_NE(empty.PArray(), nullptr);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(empty.PArray()[i], 0u);
}

TEST(CipherText, StoredFormMatchesTheReference) {
    const Reference ref(kConfigCipherKey);
    struct Case {
        std::string plain;
        size_t blocks;
    } cases[] = {
        {"", 0},
        {"1234567", 1},                 // padded to one block
        {"12345678", 1},                // fills one block, no padding
        {"wexlor.pi", 2},
        {"\xBB\xC6\xBD\xF0\xD1\xD3\xC6\xDA", 1},   // GBK text
        {std::string(63, 'p'), 8},      // the longest that fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        std::string padded = c.plain;
        // Rounds up to whole blocks: 9 bytes become 16, while 8 stay 8 and 0 stays 0.
        padded.resize((padded.size() + 7) / 8 * 8, '\0');
        // Checks the block count written in the table, not the cipher.
        ASSERT_EQ(padded.size(), 8 * c.blocks);
        std::string stored;
        ASSERT_TRUE(encipherText(stored, c.plain));
        EXPECT_EQ(stored, ReferenceBase64(ref.EncryptBytes(padded)));
        EXPECT_EQ(decipherText(stored.c_str()), c.plain) << "no padding bytes come back";
    }
}

TEST(CipherText, TextsThatDoNotFitAreRefused) {
    std::string stored = "old";
    // 64 bytes is one more than the longest text that fits. A refusal must also clear what the
    // output string held before.
    EXPECT_FALSE(encipherText(stored, std::string(64, 'p')));
    EXPECT_TRUE(stored.empty());
    EXPECT_FALSE(encipherText(stored, std::string(200, 'p')));
}

TEST(CipherText, ForeignValuesNeverYieldMoreThanTheBuffer) {
    const std::string longValue(400, 'A');   // decodes to 300 zero bytes
    EXPECT_LE(decipherText(longValue.c_str()).size(), 64u);
    EXPECT_LE(decipherText("!!!not base64!!!").size(), 64u);
    EXPECT_EQ(decipherText(""), "");
}

TEST(Base64, MatchesTheReferenceAndDecodesBack) {
    // The lengths 0 to 4 cover all three padding cases: "foo" needs none, "fo" one and "f" two.
    // The last string contains a zero byte, so its length is given explicitly.
    for (const std::string& s : {std::string(""), std::string("f"), std::string("fo"), std::string("foo"),
                                 std::string("foob"), std::string("\x00\xFF\x10\x80\x7F", 5)}) {
        SCOPED_TRACE(s);
        const std::string encoded = Base64Encode(s.data(), s.size());
        EXPECT_EQ(encoded, ReferenceBase64(s));
        uint8_t out[16] = {};
        ASSERT_EQ(Base64Decode(encoded.c_str(), out, sizeof out), s.size());
        EXPECT_EQ(memcmp(out, s.data(), s.size()), 0);
    }
}

TEST(Base64, DecodingStopsWhenTheOutputIsFull) {
    uint8_t out[8];
    memset(out, 0xA5, sizeof out);
    const std::string encoded = ReferenceBase64("0123456789");
    // Four bytes end inside the second group of three, so the decoder must stop partway through a
    // group of four characters.
    EXPECT_EQ(Base64Decode(encoded.c_str(), out, 4), 4u);
    EXPECT_EQ(memcmp(out, "0123", 4), 0);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(out[i], 0xA5) << "nothing written past the capacity";
}
