// libFuzzer target of the stored password values: the bytes, up to the first zero, are the text
// of the configuration value. Deciphering never gives more than 64 bytes nor a zero byte; a value
// that fits is stored and read back unchanged; the Base64 decoder never writes past its room.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base64.h"
#include "BlowfishCipher.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));

    const std::string plain = decipherText(text.c_str());
    FUZZ_CHECK(plain.size() <= 64 && plain.find('\0') == std::string::npos);
    std::string stored;
    if (encipherText(stored, plain)) {
        FUZZ_CHECK(plain.size() <= kCipherTextMaxBytes);
        FUZZ_CHECK(decipherText(stored.c_str()) == plain);
    } else {
        FUZZ_CHECK(plain.size() > kCipherTextMaxBytes && stored.empty());
    }

    const size_t room = size ? data[0] % 80 : 0;
    std::vector<uint8_t> out(room + 16, 0xAA);
    const size_t n = Base64Decode(text.c_str(), out.data(), room);
    FUZZ_CHECK(n <= room);
    for (size_t i = room; i < out.size(); ++i) FUZZ_CHECK(out[i] == 0xAA);
    const std::string encoded = Base64Encode(out.data(), n);
    std::vector<uint8_t> back(n + 1);
    FUZZ_CHECK(Base64Decode(encoded.c_str(), back.data(), n) == n && memcmp(back.data(), out.data(), n) == 0);
    return 0;
}
