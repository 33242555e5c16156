#pragma once
// Upgrade files are run only when the vendor signed them: every file comes with a detached
// signature (the same file name with ".sig") that holds ECDSA P-256 over the file's SHA-256, as
// the 32-byte r and the 32-byte s, big-endian. The key that signs is the vendor's; its public
// half is built into the program.
#include <cstddef>
#include <string>

constexpr size_t kUpgradeSignatureBytes = 64;
constexpr char kUpgradeSignatureSuffix[] = ".sig";

// The public point of a P-256 key: X then Y, 32 bytes each, big-endian.
struct UpgradePublicKey {
    unsigned char xy[64];
};

// The key this program trusts. The program itself links the vendor's key
// (UpgradeVendorKey.cpp); a test program links its own definition instead, so the shipped
// program never holds a test key.
const UpgradePublicKey& trustedUpgradeKey();

// True only when `signature` is a well-formed signature of `bytes` by `key`.
bool verifyUpgradeSignature(const UpgradePublicKey& key, const std::string& bytes, const std::string& signature);
