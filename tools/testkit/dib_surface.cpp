#include "dib_surface.h"

namespace testkit {

DibSurface::DibSurface(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;   // top-down: row 0 is the top
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_.reset(::CreateCompatibleDC(nullptr));
    bitmap_.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    bits_ = static_cast<DWORD*>(bits);
    if (dc_ && bitmap_) oldBitmap_ = ::SelectObject(dc_.get(), bitmap_.get());
}

DibSurface::~DibSurface() {
    // Put the original bitmap back before the DIB is deleted: never delete a selected object.
    if (dc_ && oldBitmap_) ::SelectObject(dc_.get(), oldBitmap_);
}

COLORREF DibSurface::Pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    ::GdiFlush();
    DWORD v = bits_[(size_t)y * width_ + x];   // 0x00RRGGBB in memory order B, G, R, X
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

bool DibSurface::AllPixels(const RECT& r, COLORREF colour) const {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (Pixel(x, y) != colour) return false;
    return true;
}

void DibSurface::Fill(COLORREF colour) {
    quor::unique_hbrush brush(::CreateSolidBrush(colour));
    RECT all = {0, 0, width_, height_};
    ::FillRect(dc_.get(), &all, brush.get());
}

}  // namespace testkit
