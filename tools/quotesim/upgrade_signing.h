#pragma once
// The signatures quotesim serves next to its upgrade files ("<name>.sig"): ECDSA P-256 over the
// file's SHA-256, 32-byte r then 32-byte s. quotesim signs with a test key that only the tests'
// build of the terminal trusts; a second key stands for a stranger's.
#include <string>

namespace quotesim {

enum class UpgradeSigner {
    kTestKey,    // the key the terminal's tests trust
    kOtherKey,   // a key nobody trusts
};

// The public point (X then Y, big-endian) of the trusted test key.
extern const unsigned char kUpgradeTestPublicKey[64];

// The 64-byte signature of `bytes`, or an empty string when the platform cannot sign.
std::string SignUpgradeFile(const std::string& bytes, UpgradeSigner signer = UpgradeSigner::kTestKey);

}  // namespace quotesim
