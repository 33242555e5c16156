// libFuzzer target of the skin files' attribute values: the bytes are a value as UTF-16 (the
// XML reader hands the loader wide text). Every reader either refuses it or gives a value in
// range whose own spelling reads back to the same value.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "skin_values.h"
#include "fuzz_check.h"

using namespace skin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring value;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const wchar_t c = (wchar_t)(data[i] | data[i + 1] << 8);
        if (c == 0) break;   // the XML reader's texts end at their terminator
        value += c;
    }

    int number = 0;
    if (ParseSkinInt(value, &number)) {
        FUZZ_CHECK(number >= -100000 && number <= 100000000);
        int again = 0;
        FUZZ_CHECK(ParseSkinInt(std::to_wstring(number), &again) && again == number);
    }

    uint32_t colour = 0;
    if (ParseSkinColor(value, &colour)) {
        FUZZ_CHECK(colour == kSkinNoColor || colour <= 0xFFFFFF);
        if (colour != kSkinNoColor) {
            wchar_t text[8];
            swprintf(text, 8, L"#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
            uint32_t again = 0;
            FUZZ_CHECK(ParseSkinColor(text, &again) && again == colour);
        }
    }

    bool flag = false;
    if (ParseSkinBool(value, &flag)) {
        bool again = !flag;
        FUZZ_CHECK(ParseSkinBool(flag ? L"1" : L"0", &again) && again == flag);
    }

    int sides[4] = {7, 7, 7, 7};
    if (ParseSkinPadding(value, sides)) {
        std::wstring text;
        for (int k = 0; k < 4; ++k) {
            FUZZ_CHECK(sides[k] >= -100000 && sides[k] <= 100000000);
            text += (k ? L"," : L"") + std::to_wstring(sides[k]);
        }
        int again[4] = {};
        FUZZ_CHECK(ParseSkinPadding(text, again));
        for (int k = 0; k < 4; ++k) FUZZ_CHECK(again[k] == sides[k]);
    } else {
        for (int side : sides) FUZZ_CHECK(side == 7);   // a refused value leaves the padding as it was
    }
    return 0;
}
