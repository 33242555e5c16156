// libFuzzer target of the settings-file text that every whole-file change of the terminal's
// settings goes through (overlay stocks, formula parameters, drawings, the user's settings).
// The input: a settings file, then (after the first zero byte, if any) a script of changes.
// Checks: reading and writing back without a change keeps every byte (a last line gets its
// CR LF); a change applied twice changes nothing the second time, also after writing the text
// and reading it again; a removal never makes the text longer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quorIniText.h"
#include "fuzz_check.h"

namespace {

struct Script {
    const uint8_t* p;
    size_t n;
    bool More() const { return n > 0; }
    uint8_t Take() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // A name as the program gives them: letters, digits, "_" and "%" (names are never user text),
    // with blanks around it that the change trims.
    std::wstring Name() {
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_% ";
        std::wstring s;
        for (int len = Take() % 9; len > 0; --len) s += (wchar_t)kChars[Take() % (sizeof kChars - 1)];
        return s;
    }
    // A value: any characters, the wide ones built from two bytes.
    std::wstring Value() {
        std::wstring s;
        for (int len = Take() % 24; len > 0; --len) {
            uint8_t b = Take();
            s += b & 0x80 ? (wchar_t)(b << 8 | Take()) : (wchar_t)b;
        }
        return s;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t fileBytes = zero ? (size_t)(zero - data) : size;
    const std::string file(reinterpret_cast<const char*>(data), fileBytes);
    Script script{zero ? zero + 1 : data + size, zero ? size - fileBytes - 1 : 0};

    quorIniText ini(file);
    std::string text = ini.Text();
    const bool endsLine = file.empty() || file.back() == '\n';
    FUZZ_CHECK(text == (endsLine ? file : file + "\r\n"));

    for (int step = 0; step < 16 && script.More(); ++step) {
        quorIniChange change;
        change.section = script.Name();
        change.key = script.Name();
        change.remove = (script.Take() & 3) == 0;
        if (!change.remove) change.value = script.Value();
        const std::string before = ini.Text();
        const bool changed = ini.Apply(change);
        const std::string after = ini.Text();
        FUZZ_CHECK(changed || after == before);
        if (change.remove) {
            FUZZ_CHECK(after.size() <= before.size());
            continue;
        }
        FUZZ_CHECK(!ini.Apply(change) && ini.Text() == after);
        quorIniText reread(after);
        FUZZ_CHECK(reread.Text() == after);
        FUZZ_CHECK(!reread.Apply(change) && reread.Text() == after);
    }
    return 0;
}
