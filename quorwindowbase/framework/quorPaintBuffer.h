#pragma once
// Painting through a memory picture: the paint draws on a bitmap compatible with the window and
// the window gets it in one copy, so it never shows a half-drawn state. Module windows, the list
// grids and the multi-list paint this way. Not exported; UI thread.
#include <windows.h>

#include <functional>
#include <optional>

#include "unique_handle.h"

namespace quordraw {

// A bitmap selected into its own memory DC for as long as the picture lives. A window that keeps
// one across paints draws only what changed into it.
class MemoryPicture {
public:
    MemoryPicture() = default;
    MemoryPicture(HDC like, int width, int height) { Make(like, width, height); }
    MemoryPicture(const MemoryPicture&) = delete;
    MemoryPicture& operator=(const MemoryPicture&) = delete;

    // A width x height picture (sizes below 1 count as 1) compatible with `like`. One of that size
    // already there is kept with what it holds; otherwise it is made anew, its pixels undefined.
    // False when GDI refuses: the picture is then empty.
    bool Make(HDC like, int width, int height);
    void Reset();

    bool valid() const { return selected_.has_value(); }
    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Copies `area` of the picture to the same place on `target`.
    void CopyTo(HDC target, const RECT& area) const;
    void CopyTo(HDC target) const { CopyTo(target, RECT{0, 0, width_, height_}); }

private:
    // Destroyed in reverse: the bitmap is put out of the DC, then the DC goes, then the bitmap.
    quor::unique_hbitmap bitmap_;
    quor::unique_hdc dc_;
    std::optional<quor::select_guard> selected_;
    int width_ = 0, height_ = 0;
};

// Runs `paint` on a picture of width x height made for this paint alone and copies it to
// `target` at (0, 0). Nothing is drawn when GDI refuses the picture.
void PaintBuffered(HDC target, int width, int height, const std::function<void(HDC)>& paint);

}  // namespace quordraw
