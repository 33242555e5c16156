// Linked like the program (no test key file): the upgrade key it trusts is the vendor's, and
// what quotesim signs with its test key does not verify.
#include <gtest/gtest.h>

#include <cstring>

#include "UpgradeSignature.h"
#include "upgrade_signing.h"

TEST(ShippedUpgradeKey, TheTestKeyIsNotTrusted) {
    EXPECT_NE(memcmp(trustedUpgradeKey().xy, quotesim::kUpgradeTestPublicKey, sizeof trustedUpgradeKey().xy), 0);
    const std::string file = "quorAutoUpdate stand-in";
    const std::string signature = quotesim::SignUpgradeFile(file);
    ASSERT_EQ(signature.size(), kUpgradeSignatureBytes);
    EXPECT_FALSE(verifyUpgradeSignature(trustedUpgradeKey(), file, signature));
}
