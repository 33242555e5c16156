/*
 * Copies the display into a colour DIB section, then derives the grey one from its bits, so both
 * show the same instant. Take fills the pair together or releases both, and CopyArea later cuts
 * pieces out of the colour copy. The DCs handed out by the accessors belong to this object and end
 * with Release or the next Take.
 */
#include "ScreenCopies.h"

#include <cstring>

namespace capture {

void MakeGrey(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        // 0x00102030 sums to 48 + 32 + 16 = 96, giving a mean of 32 and the pixel 0x00202020.
        const uint32_t mean = ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3;
        pixels[i] = (p & 0xFF000000u) | (mean << 16) | (mean << 8) | mean;
    }
}

bool ScreenCopies::MakeDib(HDC reference, SIZE size, Dib* out) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size.cx;
    bi.bmiHeader.biHeight = -size.cy;   // top-down: row y starts at bits + y * width
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    out->bitmap.reset(::CreateDIBSection(reference, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    out->dc.reset(::CreateCompatibleDC(reference));
    // A failure here can leave one handle set in out; Take clears it through Release.
    if (!out->bitmap || !out->dc || !bits) return false;
    ::SelectObject(out->dc.get(), out->bitmap.get());
    out->bits = static_cast<uint32_t*>(bits);
    return true;
}

bool ScreenCopies::Take() {
    Release();
    quor::unique_hdc display(::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr));
    if (!display) return false;
    const SIZE size{::GetDeviceCaps(display.get(), HORZRES), ::GetDeviceCaps(display.get(), VERTRES)};
    if (size.cx <= 0 || size.cy <= 0 || !MakeDib(display.get(), size, &colour_) ||
        !MakeDib(display.get(), size, &grey_) ||
        !::BitBlt(colour_.dc.get(), 0, 0, size.cx, size.cy, display.get(), 0, 0, SRCCOPY)) {
        Release();
        return false;
    }
    ::GdiFlush();   // the blit must have landed in the bits before they are read
    const size_t count = static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy);
    std::memcpy(grey_.bits, colour_.bits, count * sizeof(uint32_t));
    MakeGrey(grey_.bits, count);
    size_ = size;
    return true;
}

void ScreenCopies::Release() {
    colour_.Reset();
    grey_.Reset();
    size_ = SIZE{0, 0};
}

HBITMAP ScreenCopies::CopyArea(const RECT& area) const {
    RECT screen{0, 0, size_.cx, size_.cy};
    RECT part;
    // IntersectRect also returns zero when the area lies wholly off the screen, so w and h are
    // positive below.
    if (!valid() || !::IntersectRect(&part, &area, &screen)) return nullptr;
    const int w = part.right - part.left;
    const int h = part.bottom - part.top;
    quor::unique_window_dc screenDc(nullptr);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap and would yield a
    // monochrome copy.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screenDc.get(), w, h);
    quor::unique_hdc dc(::CreateCompatibleDC(screenDc.get()));
    if (!bitmap || !dc) {
        if (bitmap) ::DeleteObject(bitmap);
        return nullptr;
    }
    {
        // The inner scope ends the selection before the bitmap goes to the caller, since a bitmap
        // can be selected into only one DC at a time.
        quor::select_guard use(dc.get(), bitmap);
        ::BitBlt(dc.get(), 0, 0, w, h, colour_.dc.get(), part.left, part.top, SRCCOPY);
    }
    return bitmap;
}

}  // namespace capture
