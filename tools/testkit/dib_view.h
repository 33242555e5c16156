#pragma once
// Reads pixels out of a packed DIB as a BMP file or the clipboard holds it: an info head, an
// optional palette or three colour masks, then the rows (bottom-up unless the height is
// negative). Only 24 and 32 bits per pixel, which is what the capture tool writes.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

struct DibView {
    LONG width = 0;
    LONG height = 0;   // always positive
    WORD bits = 0;
    bool topDown = false;
    const uint8_t* rows = nullptr;
    size_t stride = 0;

    // `dib` points at the info head; `size` bytes follow it.
    bool Parse(const uint8_t* dib, size_t size) {
        if (size < sizeof(BITMAPINFOHEADER)) return false;
        BITMAPINFOHEADER h;
        memcpy(&h, dib, sizeof h);
        if (h.biBitCount != 24 && h.biBitCount != 32) return false;
        // Larger than any screen: refused before the row arithmetic could overflow.
        const LONG kMaxSide = 1 << 15;
        if (h.biWidth > kMaxSide || h.biHeight > kMaxSide || h.biHeight < -kMaxSide) return false;
        const size_t offset = static_cast<size_t>(h.biSize) + (h.biCompression == BI_BITFIELDS ? 12 : 0) +
                              static_cast<size_t>(h.biClrUsed) * 4;
        width = h.biWidth;
        height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        topDown = h.biHeight < 0;
        bits = h.biBitCount;
        stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
        if (width <= 0 || height <= 0 || offset > size || stride * height > size - offset) return false;
        rows = dib + offset;
        return true;
    }
    // A whole BMP file: its file head, then the DIB.
    bool ParseFile(const std::string& file) {
        if (file.size() < sizeof(BITMAPFILEHEADER) || file.compare(0, 2, "BM") != 0) return false;
        return Parse(reinterpret_cast<const uint8_t*>(file.data()) + sizeof(BITMAPFILEHEADER),
                     file.size() - sizeof(BITMAPFILEHEADER));
    }
    // The pixel as COLORREF (0x00BBGGRR).
    COLORREF Pixel(LONG x, LONG y) const {
        const uint8_t* row = rows + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
        const uint8_t* p = row + static_cast<size_t>(x) * (bits / 8);
        return RGB(p[2], p[1], p[0]);
    }
};
