#pragma once
// A memory DC over a top-down 32-bit DIB section: tests draw into it and read pixels back.
#include <windows.h>

#include "unique_handle.h"

namespace testkit {

// A memory DC over a top-down 32-bit DIB section of the given size.
class DibSurface {
public:
    DibSurface(int width, int height);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as COLORREF (0x00BBGGRR); flushes GDI first.
    COLORREF Pixel(int x, int y) const;
    // Whether every pixel of the rectangle has this colour.
    bool AllPixels(const RECT& r, COLORREF colour) const;
    void Fill(COLORREF colour);
    // The pixels, top row first, each 0xAARRGGBB; null when the surface could not be made.
    const DWORD* bits() const { return bits_; }
    DWORD* bits() { return bits_; }
private:
    int width_;
    int height_;
    quor::unique_hdc dc_;
    quor::unique_hbitmap bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
    DWORD* bits_ = nullptr;
};

}  // namespace testkit
