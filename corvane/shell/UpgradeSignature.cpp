/*
 * Checks a detached ECDSA P-256 signature with the Windows CNG functions. The bytes are hashed
 * with SHA-256, the raw public point is wrapped in a key blob and imported, and the signature is
 * then verified over the digest. A call that fails ends the check with false, so false covers a
 * system error as well as a signature that does not match. The traits tell unique_handle how each
 * kind of CNG handle is closed.
 */
#include "UpgradeSignature.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "unique_handle.h"

namespace {

struct algorithm_traits {
    using pointer = BCRYPT_ALG_HANDLE;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::BCryptCloseAlgorithmProvider(h, 0); }
};
struct key_traits {
    using pointer = BCRYPT_KEY_HANDLE;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::BCryptDestroyKey(h); }
};
struct hash_traits {
    using pointer = BCRYPT_HASH_HANDLE;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::BCryptDestroyHash(h); }
};
using unique_algorithm = quor::unique_handle<algorithm_traits>;
using unique_hash = quor::unique_handle<hash_traits>;
using unique_key = quor::unique_handle<key_traits>;

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

bool verifyUpgradeSignature(const UpgradePublicKey& key, const std::string& bytes, const std::string& signature) {
    // BCryptHashData takes a 32-bit length; a longer input would be cut by the ULONG cast and only
    // its start hashed.
    if (signature.size() != kUpgradeSignatureBytes || bytes.size() > 0xFFFFFFFFu) return false;

    unique_algorithm sha;
    if (!Succeeded(BCryptOpenAlgorithmProvider(sha.put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return false;
    UCHAR digest[32];
    {
        unique_hash hash;
        if (!Succeeded(BCryptCreateHash(sha.get(), hash.put(), nullptr, 0, nullptr, 0, 0)) ||
            !Succeeded(BCryptHashData(hash.get(), (PUCHAR)bytes.data(), (ULONG)bytes.size(), 0)) ||
            !Succeeded(BCryptFinishHash(hash.get(), digest, sizeof digest, 0)))
            return false;
    }

    unique_algorithm ecdsa;
    if (!Succeeded(BCryptOpenAlgorithmProvider(ecdsa.put(), BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) return false;
    // The blob is the 8-byte header followed directly by X and Y: 8 + 64 = 72 bytes.
    unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + sizeof key.xy];
    BCRYPT_ECCKEY_BLOB head = {BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    memcpy(blob, &head, sizeof head);
    memcpy(blob + sizeof head, key.xy, sizeof key.xy);
    unique_key publicKey;
    if (!Succeeded(BCryptImportKeyPair(ecdsa.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, publicKey.put(), blob, sizeof blob, 0)))
        return false;
    std::string copy = signature;   // the call takes a non-const buffer
    return Succeeded(BCryptVerifySignature(publicKey.get(), nullptr, digest, sizeof digest, (PUCHAR)&copy[0],
                                           (ULONG)copy.size(), 0));
}
