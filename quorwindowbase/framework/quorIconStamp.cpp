#include "quorIconStamp.h"

#include <memory>
#include <mutex>
#include <vector>

#include "quorDib.h"
#include "unique_handle.h"

namespace quordraw {

namespace {

// The mask and the icon's pixels are learnt from DrawIconEx over black and over white, and the
// stamp is checked over a third ground. They are plain memory read by StretchDIBits (no bitmap
// selected into a DC), so windows painting on several threads share them once made.
class IconStamp {
public:
    // The stamp of `icon` at w x h, made on first use; null when the icon must be drawn by DrawIconEx.
    static const IconStamp* Of(HICON icon, int w, int h) {
        static std::mutex guard;
        static std::vector<std::unique_ptr<IconStamp>> made;
        std::lock_guard<std::mutex> lock(guard);
        for (const auto& stamp : made)
            if (stamp->icon_ == icon && stamp->width_ == w && stamp->height_ == h) return stamp->usable_ ? stamp.get() : nullptr;
        made.push_back(std::unique_ptr<IconStamp>(new IconStamp(icon, w, h)));
        return made.back()->usable_ ? made.back().get() : nullptr;
    }

    void Draw(HDC dc, int x, int y) const {
        ::StretchDIBits(dc, x, y, width_, height_, 0, 0, width_, height_, mask_.data(), &info_, DIB_RGB_COLORS, SRCAND);
        ::StretchDIBits(dc, x, y, width_, height_, 0, 0, width_, height_, colour_.data(), &info_, DIB_RGB_COLORS,
                        SRCPAINT);
    }

private:
    IconStamp(HICON icon, int w, int h) : icon_(icon), width_(w), height_(h) {
        if (!icon || w <= 0 || h <= 0 || w > kLargest || h > kLargest) return;
        info_ = quordraw::DibInfo(w, h);
        const std::vector<DWORD> black = Drawn(icon, 0x000000, nullptr), white = Drawn(icon, 0xFFFFFF, nullptr);
        if (black.empty() || white.empty()) return;
        mask_.assign(black.size(), 0);
        colour_.assign(black.size(), 0);
        for (size_t i = 0; i < black.size(); ++i) {
            const DWORD b = black[i] & 0xFFFFFF, g = white[i] & 0xFFFFFF;
            if (b == g) {
                colour_[i] = b;            // the icon's own pixel
            } else if (b == 0 && g == 0xFFFFFF) {
                mask_[i] = 0xFFFFFF;       // the ground shows through
            } else {
                return;                    // blended or inverted: not a plain copy
            }
        }
        const COLORREF third = RGB(0x35, 0x9A, 0x6C);
        const std::vector<DWORD> expected = Drawn(icon, third, nullptr), stamped = Drawn(nullptr, third, this);
        usable_ = !expected.empty() && expected == stamped;
    }

    // The icon (or this stamp) drawn over a ground of one colour, as 0x00RRGGBB pixels.
    std::vector<DWORD> Drawn(HICON icon, COLORREF ground, const IconStamp* stamp) const {
        void* bits = nullptr;
        quor::unique_hbitmap bitmap(::CreateDIBSection(nullptr, &info_, DIB_RGB_COLORS, &bits, nullptr, 0));
        quor::unique_hdc dc(::CreateCompatibleDC(nullptr));
        if (!bitmap || !dc || !bits) return {};
        quor::select_guard selected(dc.get(), bitmap.get());
        const RECT all = {0, 0, width_, height_};
        ::SetBkColor(dc.get(), ground);
        ::ExtTextOutW(dc.get(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
        if (stamp) stamp->Draw(dc.get(), 0, 0);
        else ::DrawIconEx(dc.get(), 0, 0, icon, width_, height_, 0, nullptr, DI_NORMAL);
        ::GdiFlush();
        const DWORD* p = static_cast<const DWORD*>(bits);
        std::vector<DWORD> out(p, p + static_cast<size_t>(width_) * height_);
        for (DWORD& d : out) d &= 0xFFFFFF;
        return out;
    }

    static constexpr int kLargest = 256;
    HICON icon_;
    int width_, height_;
    bool usable_ = false;
    BITMAPINFO info_ = {};
    std::vector<DWORD> mask_, colour_;
};

}  // namespace

void DrawIconStamped(HDC dc, HICON icon, int x, int y, int width, int height) {
    if (const IconStamp* stamp = IconStamp::Of(icon, width, height)) stamp->Draw(dc, x, y);
    else ::DrawIconEx(dc, x, y, icon, width, height, 0, nullptr, DI_NORMAL);
}

bool IconIsStamped(HICON icon, int width, int height) { return IconStamp::Of(icon, width, height) != nullptr; }

}  // namespace quordraw
