#pragma once
// The attribute values of a skin file, read without Windows: numbers, colours, flags and
// paddings. The loader (skin_loader.cpp) refuses a skin whose value does not read.
#include <cstdint>
#include <string>

namespace skin {

// A decimal number of at most 11 characters, -100000 to 100000000, nothing after it.
bool ParseSkinInt(const std::wstring& s, int* out);
// "#RRGGBB" (hexadecimal digits of either case) as a COLORREF (0x00BBGGRR), or "none" for
// kSkinNoColor (CLR_INVALID).
constexpr uint32_t kSkinNoColor = 0xFFFFFFFF;
bool ParseSkinColor(const std::wstring& s, uint32_t* out);
// "1", "true", "0" or "false".
bool ParseSkinBool(const std::wstring& s, bool* out);
// One number for all four sides, or four comma-separated numbers: left, top, right, bottom.
bool ParseSkinPadding(const std::wstring& s, int (&sides)[4]);

}  // namespace skin
