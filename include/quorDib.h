#pragma once
// A 32-bit DIB section selected into its own memory DC: the window library draws on its pixels,
// and the test kit draws into it and reads the pixels back. Coordinates are from the top-left
// whatever the row order in memory.
#include <windows.h>

#include "unique_handle.h"

namespace quordraw {

// COLORREF (0x00BBGGRR) to DIB pixel order (0x00RRGGBB) and back.
inline DWORD PixelOf(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ColorOf(DWORD p) { return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF); }

// The header of a 32-bit RGB DIB; top-down (row 0 first in memory) unless asked otherwise.
inline BITMAPINFO DibInfo(int width, int height, bool topDown = true) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = topDown ? -height : height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

class Dib {
public:
    enum Order { kTopDown, kBottomUp };

    Dib(int width, int height, Order order = kTopDown) : width_(width), height_(height), order_(order) {
        if (width <= 0 || height <= 0) return;
        const BITMAPINFO bi = DibInfo(width, height, order == kTopDown);
        void* bits = nullptr;
        bitmap_.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        dc_.reset(::CreateCompatibleDC(nullptr));
        if (!bitmap_ || !dc_ || !bits) {
            bitmap_.reset();
            return;
        }
        bits_ = static_cast<DWORD*>(bits);
        old_ = ::SelectObject(dc_.get(), bitmap_.get());
    }
    ~Dib() { Deselect(); }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    bool valid() const { return bits_ != nullptr; }
    HDC dc() const { return dc_.get(); }
    DWORD* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }

    DWORD* Row(int y) const { return bits_ + static_cast<size_t>(order_ == kTopDown ? y : height_ - 1 - y) * width_; }
    void Set(int x, int y, DWORD pixel) { Row(y)[x] = pixel; }
    DWORD Get(int x, int y) const { return Row(y)[x]; }
    // The pixel as COLORREF once GDI has finished drawing; CLR_INVALID outside the bitmap.
    COLORREF Pixel(int x, int y) const {
        if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
        ::GdiFlush();
        return ColorOf(Get(x, y));
    }
    // Whether every pixel of the rectangle has this colour.
    bool AllPixels(const RECT& r, COLORREF colour) const {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Pixel(x, y) != colour) return false;
        return true;
    }
    void Fill(COLORREF colour) {
        if (!bits_) return;
        ::GdiFlush();   // what GDI still has to draw would land on the filled pixels
        const DWORD p = PixelOf(colour);
        for (size_t i = 0, n = static_cast<size_t>(width_) * height_; i < n; ++i) bits_[i] = p;
    }
    // Hands the bitmap to the caller (no longer selected anywhere).
    HBITMAP release() {
        Deselect();
        bits_ = nullptr;
        return bitmap_.release();
    }

private:
    void Deselect() {
        if (old_) ::SelectObject(dc_.get(), old_);
        old_ = nullptr;
    }
    int width_;
    int height_;
    Order order_;
    quor::unique_hbitmap bitmap_;
    quor::unique_hdc dc_;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

}  // namespace quordraw
