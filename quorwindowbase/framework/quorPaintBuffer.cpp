/*
 * Keeps an off-screen bitmap in a memory DC, reused while the requested size stays the same, and
 * copies it to a target once painted.
 */
#include "quorPaintBuffer.h"

#include <algorithm>

namespace quordraw {

bool MemoryPicture::Make(HDC like, int width, int height) {
    const int w = std::max(width, 1), h = std::max(height, 1);
    if (valid() && w == width_ && h == height_) return true;
    Reset();
    dc_.reset(::CreateCompatibleDC(like));
    // Made from `like`, not from dc_: a new memory DC holds a monochrome bitmap, so its compatible
    // bitmap would be monochrome too.
    bitmap_.reset(::CreateCompatibleBitmap(like, w, h));
    if (!dc_ || !bitmap_) {
        Reset();
        return false;
    }
    selected_.emplace(dc_.get(), bitmap_.get());
    width_ = w;
    height_ = h;
    return true;
}

void MemoryPicture::Reset() {
    // The bitmap leaves the DC first, because GDI does not delete one that is still selected.
    selected_.reset();
    dc_.reset();
    bitmap_.reset();
    width_ = height_ = 0;
}

void MemoryPicture::CopyTo(HDC target, const RECT& area) const {
    if (!valid()) return;
    ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc_.get(), area.left,
             area.top, SRCCOPY);
}

void PaintBuffered(HDC target, int width, int height, const std::function<void(HDC)>& paint) {
    MemoryPicture picture;
    if (!picture.Make(target, width, height)) return;
    paint(picture.dc());
    picture.CopyTo(target);
}

}  // namespace quordraw
