/*
 * Draws with GDI calls where they suffice and otherwise works on the pixels of temporary 32-bit
 * DIBs. RecolorBitmap, DrawIconSilhouette and AlphaBlendBoth follow one path: copy the input into
 * a Dib, flush GDI, change the bits in memory, then hand the bitmap out or blit it back. Nine-grid
 * drawing instead builds a list of rectangle pairs and blits them in order. ColorRun fills the
 * colour tables for ColorRuns2 and GradientBitmap. The functions keep no state between calls, and
 * a device context or DIB that cannot be made ends them with null or an untouched destination.
 */
#include "quorDraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "CDynLinkLibrary.h"
#include "quorDib.h"
#include "unique_handle.h"

namespace quordraw {

HBITMAP LoadBitmapResource(HMODULE module, UINT id, int width, int height) {
    // A null module would make LoadImage look for a predefined system bitmap instead of a
    // resource.
    if (!module || !id) return nullptr;
    return static_cast<HBITMAP>(
        ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, width, height, LR_CREATEDIBSECTION));
}

HICON LoadIconResource(UINT id) {
    if (!id) return nullptr;
    // The lookup uses the group type because an icon's id names its group, from which LoadImage
    // picks an image. The icon is not loaded as shared, so the caller must destroy it.
    HINSTANCE holder = ::AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_GROUP_ICON);
    if (!holder) return nullptr;
    return static_cast<HICON>(::LoadImageW(holder, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, 0));
}

// ---- colour runs ------------------------------------------------------------------------------

void ColorRun(int count, COLORREF* out, COLORREF from, COLORREF to) {
    if (count <= 0 || !out) return;
    // A single entry has to be handled here, since the span below would be 0 and the division
    // would fail.
    if (count == 1 || from == to) {
        std::fill(out, out + count, from);
        return;
    }
    const double span = count - 1;
    for (int i = 0; i < count; ++i) {
        // Signed ints, because a falling channel makes b - a negative. From 0 to 100 in 4 entries
        // gives 0, 33, 66 and 100; from 100 to 0 gives 100, 66, 33 and 0.
        int channel[3];
        for (int c = 0; c < 3; ++c) {
            int a = (from >> (8 * c)) & 0xFF;
            int b = (to >> (8 * c)) & 0xFF;
            channel[c] = static_cast<int>(a + i * (b - a) / span);
        }
        out[i] = RGB(channel[0], channel[1], channel[2]);
    }
}

void ColorRuns2(COLORREF* out, int count1, int count2, COLORREF from1, COLORREF to1, COLORREF from2, COLORREF to2) {
    if (!out) return;
    ColorRun(count1, out, from1, to1);
    // With count2 equal to 1 the second part is not written and its entry keeps what it held. This
    // also keeps the divisor count2 - 1 above zero.
    if (count2 <= 1) return;
    // A negative count1 writes nothing, so the second run then starts at the beginning of the
    // array.
    COLORREF* second = out + std::max(count1, 0);
    ColorRun(count2, second, from2, to2);
    // The blue channel of the second run moves in whole steps, so the run may stop short of its
    // end colour; the theme colours were chosen with that in mind.
    const int a = (from2 >> 16) & 0xFF;
    const int b = (to2 >> 16) & 0xFF;
    // Blue from 0 to 100 over 8 entries steps by 100 / 7 = 14 and ends at 98. A difference smaller
    // than count2 - 1 gives step 0, and blue stays at its start value.
    const int step = (b - a) / (count2 - 1);
    for (int i = 0; i < count2; ++i) {
        // Keeps the red and green that ColorRun wrote and replaces only blue, which is the third
        // byte of a COLORREF.
        second[i] = (second[i] & 0x00FFFF) | (static_cast<COLORREF>((a + i * step) & 0xFF) << 16);
    }
}

// The bitmap must not be selected into another device context at the time, as GDI allows a bitmap
// in only one; the copy would then fail to read it. The source itself is not changed.
HBITMAP RecolorBitmap(HBITMAP bitmap, int count, const COLORREF* from, const COLORREF* to) {
    if (!bitmap) return nullptr;
    BITMAP info = {};
    if (!::GetObjectW(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return nullptr;
    Dib copy(info.bmWidth, info.bmHeight);
    if (!copy.valid()) return nullptr;
    {
        quor::unique_hdc source(::CreateCompatibleDC(nullptr));
        if (!source) return nullptr;
        quor::select_guard selected(source.get(), bitmap);
        ::BitBlt(copy.dc(), 0, 0, info.bmWidth, info.bmHeight, source.get(), 0, 0, SRCCOPY);
    }
    ::GdiFlush();
    std::vector<DWORD> fromPixels, toPixels;
    // A null colour list leaves the pairs empty, and the result is a plain 32-bit copy.
    for (int i = 0; i < count && from && to; ++i) {
        fromPixels.push_back(PixelOf(from[i]));
        toPixels.push_back(PixelOf(to[i]));
    }
    // The bits may be touched directly only after the flush above, because GDI can still hold the
    // BitBlt in its batch.
    DWORD* bits = copy.bits();
    // Rows of 32-bit pixels have no padding, so the whole bitmap can be walked as one array.
    const size_t total = static_cast<size_t>(info.bmWidth) * info.bmHeight;
    for (size_t p = 0; p < total; ++p) {
        DWORD pixel = bits[p] & 0x00FFFFFF;
        for (size_t i = 0; i < fromPixels.size(); ++i) {
            // There is no break, so two colours cannot be swapped: with the pairs A to B and B to
            // A, a pixel of A becomes B and then A again, and a pixel of B becomes A as well.
            if (pixel == fromPixels[i]) pixel = toPixels[i];
        }
        bits[p] = pixel;
    }
    return copy.release();
}

// ---- nine-grid ------------------------------------------------------------------------------

namespace {

// One rectangle of the bitmap and where it lands. Sizes may be zero or negative while the list is
// built; Drawable sorts those out later.
struct Piece {
    int dx, dy, dw, dh;   // destination
    int sx, sy, sw, sh;   // source
};

// The pieces of a nine-grid draw, corners first; the centre last (when asked for).
std::vector<Piece> NineGridPieces(int x, int y, int w, int h, int l, int t, int r, int b, int frame, int fw, int fh,
                                  bool centre) {
    const int sx = frame * fw;
    // Negative when the borders do not fit: w = 15 with l = r = 10 gives -5. The edges and centre
    // between them are then skipped, while both corners are still drawn at full size and the right
    // one covers 5 pixels of the left.
    const int innerW = w - l - r, innerH = h - t - b;
    const int srcInnerW = fw - l - r, srcInnerH = fh - t - b;
    std::vector<Piece> pieces;
    if (l && t) pieces.push_back({x, y, l, t, sx, 0, l, t});
    if (r && t) pieces.push_back({x + w - r, y, r, t, sx + fw - r, 0, r, t});
    if (l && b) pieces.push_back({x, y + h - b, l, b, sx, fh - b, l, b});
    if (r && b) pieces.push_back({x + w - r, y + h - b, r, b, sx + fw - r, fh - b, r, b});
    if (t) pieces.push_back({x + l, y, innerW, t, sx + l, 0, srcInnerW, t});
    if (b) pieces.push_back({x + l, y + h - b, innerW, b, sx + l, fh - b, srcInnerW, b});
    if (l) pieces.push_back({x, y + t, l, innerH, sx, t, l, srcInnerH});
    if (r) pieces.push_back({x + w - r, y + t, r, innerH, sx + fw - r, t, r, srcInnerH});
    // Has to stay the last piece, because NineGrid recognises the centre by its position in the
    // list.
    if (centre) pieces.push_back({x + l, y + t, innerW, innerH, sx + l, t, srcInnerW, srcInnerH});
    return pieces;
}

bool Drawable(const Piece& p) { return p.dw > 0 && p.dh > 0 && p.sw > 0 && p.sh > 0; }

void StretchPiece(HDC dc, HDC source, const Piece& p) {
    // Equal sizes take the plain copy; only pieces that really change size are stretched.
    if (p.dw == p.sw && p.dh == p.sh) {
        ::BitBlt(dc, p.dx, p.dy, p.dw, p.dh, source, p.sx, p.sy, SRCCOPY);
    } else {
        ::StretchBlt(dc, p.dx, p.dy, p.dw, p.dh, source, p.sx, p.sy, p.sw, p.sh, SRCCOPY);
    }
}

// Does the work for both public variants. A null `transparent` means plain copies throughout;
// otherwise it points to the key colour for the border pieces.
void NineGrid(HDC dc, int x, int y, int w, int h, int l, int t, int r, int b, HBITMAP bitmap, int frame, int fw,
              int fh, bool centre, const COLORREF* transparent) {
    if (!dc || !bitmap || w <= 0 || h <= 0 || fw <= 0 || fh <= 0) return;
    quor::unique_hdc source(::CreateCompatibleDC(dc));
    if (!source) return;
    quor::select_guard selected(source.get(), bitmap);
    // COLORONCOLOR repeats or drops pixels instead of mixing them, so stretching brings in no new
    // colours. The mode belongs to the caller's context and is restored at the end.
    int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
    std::vector<Piece> pieces;
    // If the list cannot be allocated it stays empty: nothing is drawn, but the function still
    // runs on to restore the stretch mode.
    try {
        pieces = NineGridPieces(x, y, w, h, l, t, r, b, frame, fw, fh, centre);
    } catch (...) {
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (!Drawable(p)) continue;
        bool isCentre = centre && i + 1 == pieces.size();
        if (transparent && !isCentre) {
            ::TransparentBlt(dc, p.dx, p.dy, p.dw, p.dh, source.get(), p.sx, p.sy, p.sw, p.sh, *transparent);
        } else {
            StretchPiece(dc, source.get(), p);
        }
    }
    ::SetStretchBltMode(dc, oldMode);
}

}  // namespace

void DrawNineGrid(HDC dc, int x, int y, int width, int height, int left, int top, int right, int bottom,
                  HBITMAP bitmap, int frame, int frameWidth, int frameHeight, bool centre) {
    NineGrid(dc, x, y, width, height, left, top, right, bottom, bitmap, frame, frameWidth, frameHeight, centre,
             nullptr);
}

void DrawNineGridTransparent(HDC dc, int x, int y, int width, int height, int left, int top, int right, int bottom,
                             HBITMAP bitmap, int frame, int frameWidth, int frameHeight, bool centre,
                             COLORREF transparent) {
    NineGrid(dc, x, y, width, height, left, top, right, bottom, bitmap, frame, frameWidth, frameHeight, centre,
             &transparent);
}

// ---- gradient bitmap ----------------------------------------------------------------------

HBITMAP GradientBitmap(int width, int height, COLORREF corner, COLORREF border, int split, COLORREF e, COLORREF f,
                       COLORREF g, COLORREF h, bool square, bool vertical) {
    if (width <= 0 || height <= 0) return nullptr;
    Dib dib(width, height, Dib::kBottomUp);
    if (!dib.valid()) return nullptr;
    const int extent = vertical ? height : width;
    // The frame takes one pixel at each end. An extent of 1 or 2 is all frame, so the table is
    // empty and is never read.
    const int inner = std::max(extent - 2, 0);
    // Sized by the bitmap: no extent is too wide for the table.
    std::vector<COLORREF> table;
    try {
        table.assign(inner, border);
    } catch (...) {
        return nullptr;
    }
    if (inner > 0) {
        // With extent 20 and split 8 the table gets 8 colours from e to f and 10 from g to h,
        // which fill the 18 inner pixels. With split 30 only the single run of 18 from f to e
        // fits. When extent is exactly split + 2 the second run has count 0, which ColorRun
        // ignores.
        if (extent < split + 2) {
            ColorRun(inner, table.data(), f, e);
        } else if (split > 0) {
            ColorRun(split, table.data(), e, f);
            ColorRun(extent - split - 2, table.data() + split, g, h);
        } else {
            ColorRun(inner, table.data(), h, g);
        }
    }
    const DWORD borderPixel = PixelOf(border);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            // The table is read only for pixels off the frame, so the index stays between 0 and
            // inner - 1.
            dib.Set(x, y, edge ? borderPixel : PixelOf(table[vertical ? y - 1 : x - 1]));
        }
    }
    if (!square) {
        // Rounded corners: six pixels of each corner cut off in the corner colour, and the
        // border line carried round them.
        static const POINT kCut[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
        static const POINT kLine[] = {{3, 0}, {2, 1}, {1, 2}, {0, 3}, {2, 2}};
        const DWORD cornerPixel = PixelOf(corner);
        for (int c = 0; c < 4; ++c) {
            // The points are given for one corner and mirrored for the others: bit 0 of c flips x
            // and bit 1 flips y. In a 20 x 10 bitmap the point (3, 0) becomes (16, 9) for c = 3.
            // The bounds test drops points that fall outside a bitmap less than 4 pixels wide or
            // high.
            auto put = [&](POINT p, DWORD pixel) {
                int x = (c & 1) ? width - 1 - p.x : p.x;
                int y = (c & 2) ? height - 1 - p.y : p.y;
                if (x >= 0 && y >= 0 && x < width && y < height) dib.Set(x, y, pixel);
            };
            for (POINT p : kLine) put(p, borderPixel);
            for (POINT p : kCut) put(p, cornerPixel);
        }
    }
    return dib.release();
}

// ---- small helpers ------------------------------------------------------------------------

void FillSolid(HDC dc, COLORREF colour, int left, int top, int right, int bottom) {
    if (!dc) return;
    quor::unique_hbrush brush(::CreateSolidBrush(colour));
    // FillRect leaves out the right column and the bottom row: left 0 and right 10 paint columns 0
    // to 9.
    RECT r = {left, top, right, bottom};
    if (brush) ::FillRect(dc, &r, brush.get());
}

void DrawIconSilhouette(HDC dc, int x, int y, HICON icon, int width, int height, COLORREF colour) {
    if (!dc || !icon || width <= 0 || height <= 0) return;
    // The icon's opaque shape: pixels that come out the same on black and on white.
    Dib onBlack(width, height), onWhite(width, height), target(width, height);
    if (!onBlack.valid() || !onWhite.valid() || !target.valid()) return;
    // Where the icon is transparent these two backgrounds show through and differ; where it is
    // opaque both copies hold the icon's own colour.
    onBlack.Fill(0x000000);
    onWhite.Fill(0xFFFFFF);
    ::DrawIconEx(onBlack.dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    ::DrawIconEx(onWhite.dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    ::BitBlt(target.dc(), 0, 0, width, height, dc, x, y, SRCCOPY);
    ::GdiFlush();
    const DWORD pixel = PixelOf(colour);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // A half-transparent pixel differs between the two copies and so keeps the
            // destination's colour. The mask leaves out the top byte, which holds no colour. The
            // target began as a copy of the destination, so pixels not set here go back unchanged.
            if ((onBlack.Get(col, row) & 0xFFFFFF) == (onWhite.Get(col, row) & 0xFFFFFF)) target.Set(col, row, pixel);
        }
    }
    ::BitBlt(dc, x, y, width, height, target.dc(), 0, 0, SRCCOPY);
}

void AlphaBlendBoth(HDC dest, int x, int y, int width, int height, HDC a, int ax, int ay, HDC b, int bx, int by,
                    int weight) {
    if (!dest || !a || !b || width <= 0 || height <= 0) return;
    // The sums below are unsigned, so a weight above 255 would make 255 - weight wrap round.
    weight = std::clamp(weight, 0, 255);
    // Both inputs are copied before anything is written to dest, so dest may be the same context
    // as either of them.
    Dib first(width, height), second(width, height);
    if (!first.valid() || !second.valid()) return;
    ::BitBlt(first.dc(), 0, 0, width, height, a, ax, ay, SRCCOPY);
    ::BitBlt(second.dc(), 0, 0, width, height, b, bx, by, SRCCOPY);
    ::GdiFlush();
    DWORD* p = first.bits();
    const DWORD* q = second.bits();
    const size_t total = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < total; ++i) {
        DWORD out = 0;
        for (int c = 0; c < 3; ++c) {
            DWORD va = (p[i] >> (8 * c)) & 0xFF;
            DWORD vb = (q[i] >> (8 * c)) & 0xFF;
            // The two weights add up to 255 but the shift divides by 256, so white blended with
            // white gives 65025 >> 8 = 254. A caller that needs the exact end picture must copy
            // it, as PlayAnimation does.
            out |= (((va * (255 - weight) + vb * weight) >> 8) & 0xFF) << (8 * c);
        }
        p[i] = out;
    }
    ::BitBlt(dest, x, y, width, height, first.dc(), 0, 0, SRCCOPY);
}

void BlitBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
    if (!dc || !bitmap) return;
    quor::unique_hdc source(::CreateCompatibleDC(dc));
    if (!source) return;
    // As with any memory context, the bitmap must not be selected into another one during this
    // call.
    quor::select_guard selected(source.get(), bitmap);
    ::BitBlt(dc, x, y, width, height, source.get(), 0, 0, SRCCOPY);
}

// ---- child-excluding blit -----------------------------------------------------------------

void BlitExcludingChildren(HWND hwnd, HDC windowDC, HDC memory, int width, int height) {
    if (!windowDC || !memory || width <= 0 || height <= 0) return;
    quor::unique_hrgn remaining(::CreateRectRgn(0, 0, width, height));
    if (!remaining) return;
    bool cut = false;
    // Walks direct children only; a grandchild lies within its parent's rectangle. A null window
    // has no children to cut out and gets the full copy.
    for (HWND child = hwnd ? ::GetWindow(hwnd, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The child's own visibility: the module itself may still be hidden while it paints.
        if (!(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r;
        if (!::GetWindowRect(child, &r)) continue;
        ::MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&r), 2);
        // The rectangle is now in the window's client coordinates, so windowDC must have its
        // origin at the client area's top left corner for the hole to fall in the right place.
        quor::unique_hrgn area(::CreateRectRgnIndirect(&r));
        // A child at (150, 0) to (200, 100) in a 200 x 100 buffer leaves the left 150 columns.
        // Overlapping children do no harm, since taking away the same area twice changes nothing.
        if (area && ::CombineRgn(remaining.get(), remaining.get(), area.get(), RGN_DIFF) != ERROR) cut = true;
    }
    // Without a hole no clipping is needed. Otherwise the region is combined with the clip already
    // in the context, so an existing paint clip still holds, and restoring the saved state removes
    // the region again.
    if (!cut) {
        ::BitBlt(windowDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        return;
    }
    // One copy clipped to what is left: the same pixels as a copy per rectangle, in one call.
    const int saved = ::SaveDC(windowDC);
    ::ExtSelectClipRgn(windowDC, remaining.get(), RGN_AND);
    ::BitBlt(windowDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    ::RestoreDC(windowDC, saved);
}

}  // namespace quordraw
