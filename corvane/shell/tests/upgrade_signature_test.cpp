// The upgrade signature check against signatures made elsewhere (openssl, P-256 over SHA-256)
// and against quotesim's signer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UpgradeSignature.h"
#include "upgrade_signing.h"

namespace {

// No length is passed, so xy must point to at least sizeof key.xy bytes; the arrays given here
// hold x and y one after the other, 64 bytes together.
UpgradePublicKey KeyOf(const unsigned char* xy) {
    UpgradePublicKey key;
    memcpy(key.xy, xy, sizeof key.xy);
    return key;
}

// The vendor's key, which the tests' build does not trust.
const unsigned char kStrangerKey[64] = {
    0x32, 0x37, 0x97, 0xf5, 0x28, 0xa0, 0xf1, 0x7d, 0x7d, 0x4d, 0x16, 0xbf, 0x9c, 0x5f, 0x1d, 0xc0,
    0xf8, 0xa5, 0x73, 0xa0, 0xb0, 0x08, 0x9f, 0xe9, 0xbf, 0xd0, 0x56, 0x39, 0x61, 0x34, 0x2f, 0x9c,
    0xe6, 0x1b, 0xf4, 0x5c, 0x68, 0xc8, 0x8c, 0x4b, 0xdb, 0x49, 0x7d, 0xcd, 0x8c, 0xcf, 0x11, 0xbf,
    0x40, 0xf3, 0xf1, 0x1d, 0x88, 0x12, 0x5e, 0xae, 0xa4, 0x87, 0x41, 0x1d, 0x48, 0xee, 0xac, 0x06,
};

// Made with `openssl dgst -sha256 -sign` by the test key; r and s as 32 bytes each.
const std::string kStandIn = "quorAutoUpdate stand-in";
// openssl writes a signature as a DER sequence, while the check takes bare r followed by s. Bytes
// 0 to 31 are r and 32 to 63 are s, which is why the table below changes byte 3 for r and byte 63
// for s.
const std::string kStandInSignature = std::string(
    "\xcc\x22\x8b\x11\xc4\xc3\xb6\x23\x28\x53\xaf\x57\x3e\x91\xe4\xed\x21\xe4\x41\x8f\xb0\xc3\xfb\x1d\xc3\x18\xaa\xd4\xcb\xcc\xbb\x27"
    "\x6a\xb3\x24\x51\x56\xee\x10\xcd\xc8\x69\x75\x18\x28\x01\x49\x72\xd5\x20\xc0\xff\x82\xbe\x99\xe8\x53\x89\x11\xc4\xef\x64\x5b\x7c",
    64);
// The explicit length matters: the last byte is zero, and a string built from the bare literal
// would stop before it with 63 bytes.
const std::string kEmptySignature = std::string(
    "\x29\xb7\x08\x3e\x9d\x43\xdb\x1a\x6a\x79\x82\xaf\x2f\x55\x0e\x9a\x44\x24\xbb\x7d\x1a\xa0\xd7\xe3\x25\x6b\x58\xe8\x93\x5f\x3e\xb8"
    "\x5a\x6e\x8f\x32\x73\x1e\x5d\xf7\x6f\x4b\xfc\x2b\xdb\x03\xf4\x95\xdc\x66\xb3\xcf\xf9\xe2\x20\xd3\xcf\x45\xdc\xc1\x1f\x44\x27\x00",
    64);

// The string is taken by value, so the shared constants stay intact. Exclusive or with 1 changes
// the byte whatever it was; `at` must lie inside the string.
std::string Flipped(std::string s, size_t at) {
    s[at] ^= 0x01;
    return s;
}

}  // namespace

// The refused rows each depart from an accepted one in a single respect, so a failure points to
// the check that let it through. Lengths of 63 and 65 are refused like a wrong value, neither
// padded nor cut, while an empty file with its own signature is accepted.
TEST(UpgradeSignature, OnlyTheKeysOwnSignatureOfTheseExactBytesVerifies) {
    const UpgradePublicKey testKey = KeyOf(quotesim::kUpgradeTestPublicKey);
    const UpgradePublicKey stranger = KeyOf(kStrangerKey);
    struct Case {
        const char* what;
        // A reference, so the keys must be declared before the table and outlive it.
        const UpgradePublicKey& key;
        std::string bytes, signature;
        bool verifies;
    } cases[] = {
        {"openssl's signature", testKey, kStandIn, kStandInSignature, true},
        {"openssl's signature of nothing", testKey, "", kEmptySignature, true},
        {"a changed byte of the file", testKey, Flipped(kStandIn, 5), kStandInSignature, false},
        {"a changed byte of r", testKey, kStandIn, Flipped(kStandInSignature, 3), false},
        {"a changed byte of s", testKey, kStandIn, Flipped(kStandInSignature, 63), false},
        {"another file's signature", testKey, kStandIn, kEmptySignature, false},
        {"another key", stranger, kStandIn, kStandInSignature, false},
        {"a short signature", testKey, kStandIn, kStandInSignature.substr(0, 63), false},
        {"a long signature", testKey, kStandIn, kStandInSignature + '\0', false},
        {"no signature", testKey, kStandIn, "", false},
        {"zero r and s", testKey, kStandIn, std::string(64, '\0'), false},
        {"quotesim's signature", testKey, "file", quotesim::SignUpgradeFile("file"), true},
        {"quotesim's other key", testKey, "file", quotesim::SignUpgradeFile("file", quotesim::UpgradeSigner::kOtherKey), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(verifyUpgradeSignature(c.key, c.bytes, c.signature), c.verifies);
    }
}

// Which key is trusted is settled at link time; the first comparison fails if the library's own
// definition was linked in.
TEST(UpgradeSignature, TheTestProgramTrustsTheTestKeyOnly) {
    EXPECT_EQ(memcmp(trustedUpgradeKey().xy, quotesim::kUpgradeTestPublicKey, 64), 0);
    EXPECT_NE(memcmp(trustedUpgradeKey().xy, kStrangerKey, 64), 0);
}
