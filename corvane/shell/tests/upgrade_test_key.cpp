// The tests' build trusts quotesim's test key instead of the vendor's. Linked into a test program
// ahead of corvane_shell, this definition keeps the library's vendor key out of it.
#include <cstring>

#include "UpgradeSignature.h"
#include "upgrade_signing.h"

const UpgradePublicKey& trustedUpgradeKey() {
    static const UpgradePublicKey key = [] {
        UpgradePublicKey k;
        memcpy(k.xy, quotesim::kUpgradeTestPublicKey, sizeof k.xy);
        return k;
    }();
    return key;
}
