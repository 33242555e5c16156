/*
 * Turns a GDI bitmap into an uncompressed .bmp file on disk. The overload without a depth derives
 * one from the screen and passes it to the other, which checks its input, sizes one memory block,
 * has GDI fill in palette and rows, and writes the block in a single call. The file is created
 * only after the pixels have been read, so earlier failures leave the path untouched.
 */
#include "BitmapFile.h"

#include <cstring>
#include <vector>

#include "unique_handle.h"

namespace capture {

namespace {
const DWORD kHeadBytes = 14 + sizeof(BITMAPINFOHEADER);   // 54
// A capture is at most a screen; this keeps every size in a DWORD with room to spare.
const uint64_t kMaxImageBytes = 512u * 1024u * 1024u;
}  // namespace

// Rounds up to a depth the writer accepts, so a 16-bit display gives a 24-bit file.
WORD FileBitsPerPixel(int displayBits) {
    if (displayBits <= 1) return 1;
    if (displayBits <= 4) return 4;
    if (displayBits <= 8) return 8;
    if (displayBits <= 24) return 24;
    return 32;
}

DWORD PaletteEntries(WORD bits) {
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes. Zero means there is nothing to save.
uint64_t ImageBytes(LONG width, LONG height, WORD bits) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t row = (static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) / 32 * 4;
    return row * static_cast<uint64_t>(height);
}

bool SaveBitmapFile(HBITMAP bitmap, const wchar_t* path) {
    quor::unique_window_dc screen(nullptr);
    const int displayBits = ::GetDeviceCaps(screen.get(), PLANES) * ::GetDeviceCaps(screen.get(), BITSPIXEL);
    return SaveBitmapFile(bitmap, path, FileBitsPerPixel(displayBits));
}

bool SaveBitmapFile(HBITMAP bitmap, const wchar_t* path, WORD bits) {
    BITMAP bm{};
    if (!bitmap || !path || !::GetObjectW(bitmap, sizeof bm, &bm)) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const uint64_t image = ImageBytes(bm.bmWidth, bm.bmHeight, bits);
    if (image == 0 || image > kMaxImageBytes) return false;
    const DWORD paletteBytes = PaletteEntries(bits) * sizeof(RGBQUAD);

    // File head, info head, palette and rows in one zeroed block, written at once.
    std::vector<uint8_t> file;
    try {
        file.assign(kHeadBytes + paletteBytes + image, 0);
    } catch (...) {
        return false;
    }
    // GetDIBits puts the colour table right behind this header, at offset 54. At 8 bits it takes
    // 1024 bytes, so rows start at 1078.
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(&file[14]);
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = bm.bmWidth;
    // A positive height asks for rows stored bottom-up.
    info->biHeight = bm.bmHeight;
    info->biPlanes = 1;
    info->biBitCount = bits;
    info->biCompression = BI_RGB;
    info->biSizeImage = static_cast<DWORD>(image);
    {
        quor::unique_window_dc screen(nullptr);
        HPALETTE palette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
        HPALETTE old = ::SelectPalette(screen.get(), palette, FALSE);
        ::RealizePalette(screen.get());
        const int rows = ::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(bm.bmHeight),
                                     &file[kHeadBytes + paletteBytes], reinterpret_cast<BITMAPINFO*>(info),
                                     DIB_RGB_COLORS);
        if (old) ::SelectPalette(screen.get(), old, FALSE);
        // A partial read counts as failure too.
        if (rows != bm.bmHeight) return false;
    }
    // GetDIBits may fill in fields of its own; the file keeps only those named above.
    info->biSizeImage = static_cast<DWORD>(image);
    info->biXPelsPerMeter = info->biYPelsPerMeter = 0;
    // Zero colours used means the full table for the depth, which matches paletteBytes.
    info->biClrUsed = info->biClrImportant = 0;

    BITMAPFILEHEADER head{};
    head.bfType = 0x4D42;   // "BM"
    head.bfSize = static_cast<DWORD>(file.size());
    head.bfOffBits = kHeadBytes + paletteBytes;
    static_assert(sizeof head == 14, "the file head is 14 bytes on disk");
    std::memcpy(&file[0], &head, sizeof head);

    quor::unique_file out(::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!out) return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(out.get(), file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    // The handle was opened without sharing, so it must be closed before DeleteFileW can remove a
    // partial file.
    out.reset();
    if (!ok || written != file.size()) {
        ::DeleteFileW(path);
        return false;
    }
    return true;
}

}  // namespace capture
