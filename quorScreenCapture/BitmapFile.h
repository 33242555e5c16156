#pragma once
// Saving a bitmap as a Windows BMP file.
//
// The file carries as many bits per pixel as the display has (1, 4, 8, 24 or 32; a display of
// 16 bits gives 24): a 14-byte file head, the 40-byte info head (width, height, one plane, the
// bit count, no compression, the image size, every other field 0), the palette for 1, 4 and 8
// bits (2, 16 or 256 entries of 4 bytes, from the system's default palette) and the bottom-up
// rows, each padded to 4 bytes.
#include <windows.h>

#include <cstdint>

namespace capture {

// Bits per pixel of the file for a display of `displayBits` (planes x bits per pixel).
WORD FileBitsPerPixel(int displayBits);
// Palette entries that go with a bit count: 2, 16, 256, or 0 above 8 bits.
DWORD PaletteEntries(WORD bits);
// Bytes of the pixel rows: height x the row padded to 4 bytes.
uint64_t ImageBytes(LONG width, LONG height, WORD bits);

// Writes `bitmap` to `path` (replacing a file that is there) at the display's depth. False when
// the file cannot be created or fully written; a partly written file is removed.
bool SaveBitmapFile(HBITMAP bitmap, const wchar_t* path);
// The same at a given depth (1, 4, 8, 24 or 32 bits per pixel).
bool SaveBitmapFile(HBITMAP bitmap, const wchar_t* path, WORD bits);

}  // namespace capture
