// Seeds of the password target: values as the login and proxy dialogs store them.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "BlowfishCipher.h"

// Writes each enciphered text to its own file, value1, value2 and so on, in a subfolder of
// argv[1], which must already exist.
int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = std::string(argv[1]) + "/files_config_password";
    mkdir(dir.c_str(), 0755);
    int i = 0;
    // The fourth text has 63 bytes, the longest that encipherText accepts; the empty one gives an
    // empty file.
    for (const char* plain : {"secret123", "", "p@ss w0rd!", "0123456789abcdef0123456789abcdef0123456789abcdef012345678901234",
                              "\xd6\xd0\xce\xc4\xc3\xdc\xc2\xeb"}) {
        std::string stored;
        if (!encipherText(stored, plain)) continue;
        if (FILE* f = fopen((dir + "/value" + std::to_string(++i)).c_str(), "wb")) {
            fwrite(stored.data(), 1, stored.size(), f);
            fclose(f);
        }
    }
    return 0;
}
