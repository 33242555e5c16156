#pragma once
// The drawing toolkit of the window library: bitmap and icon loading, colour runs and
// recolouring, nine-grid and gradient bitmaps, icon silhouettes, alpha blending, popup
// animations and the child-excluding blit. The menu, the scroll bar, the grids and the charts of
// this DLL draw with it; it is exported for the library's tests.
//
// Colours are COLORREF (0x00BBGGRR); where a function writes DIB memory it converts them to
// pixel order itself. Functions that make a bitmap return a new 32-bit DIB section owned by the
// caller, or null when the size is not positive or a device context or DIB cannot be made.
#include <windows.h>

#include "quorwindowbase_api.h"

namespace quordraw {

// A bitmap resource of `module` as a DIB section; width and height 0 keep its natural size.
QUORWB_API HBITMAP LoadBitmapResource(HMODULE module, UINT id, int width = 0, int height = 0);
// An icon resource at its natural size, looked up through the resource chain (the program
// first, then the extension libraries). Null for id 0 or when no module has it.
QUORWB_API HICON LoadIconResource(UINT id);

// Fills count colours from `from` to `to`: count 1 gives `from`; equal ends give count copies;
// otherwise entry i takes per channel from + i x (to - from) / (count - 1), truncated.
QUORWB_API void ColorRun(int count, COLORREF* out, COLORREF from, COLORREF to);
// A run of count1 colours from from1 to to1, then (when count2 > 1) count2 colours from from2 to
// to2, in which the blue channel steps by the integer quotient (to - from) / (count2 - 1).
// `out` holds count1 + count2 entries.
QUORWB_API void ColorRuns2(COLORREF* out, int count1, int count2, COLORREF from1, COLORREF to1, COLORREF from2,
                           COLORREF to2);
// A 32-bit DIB copy of `bitmap` in which every pixel equal to from[i] takes to[i], the pairs
// tried in order (a pixel changed by one pair can be changed again by a later one).
QUORWB_API HBITMAP RecolorBitmap(HBITMAP bitmap, int count, const COLORREF* from, const COLORREF* to);

// Draws frame `frame` (at x = frame x frameWidth) of `bitmap` into (x, y, width, height): the
// corners unscaled, the edges stretched along their length, the centre stretched only when
// `centre` is set. Border sizes left, top, right, bottom.
QUORWB_API void DrawNineGrid(HDC dc, int x, int y, int width, int height, int left, int top, int right, int bottom,
                             HBITMAP bitmap, int frame, int frameWidth, int frameHeight, bool centre);
// The same geometry with the border pieces keyed on `transparent`; the centre is plain.
QUORWB_API void DrawNineGridTransparent(HDC dc, int x, int y, int width, int height, int left, int top, int right,
                                        int bottom, HBITMAP bitmap, int frame, int frameWidth, int frameHeight,
                                        bool centre, COLORREF transparent);

// A width x height bitmap with a one-pixel `border` frame and a gradient inside along the
// vertical or horizontal axis. With inner extent n = extent - 2 and split k: when the extent is
// below k + 2, one run of n colours from f to e; else with k > 0, k colours from e to f then
// extent - k - 2 colours from g to h; else one run from h to g. Unless `square`, the corners
// are rounded off in `corner`.
QUORWB_API HBITMAP GradientBitmap(int width, int height, COLORREF corner, COLORREF border, int split, COLORREF e,
                                  COLORREF f, COLORREF g, COLORREF h, bool square, bool vertical);

QUORWB_API void FillSolid(HDC dc, COLORREF colour, int left, int top, int right, int bottom);
// Paints the opaque shape of `icon` (scaled to width x height) in one colour; the rest of the
// destination stays as it was.
QUORWB_API void DrawIconSilhouette(HDC dc, int x, int y, HICON icon, int width, int height, COLORREF colour);
// Destination pixel = (A x (255 - weight) + B x weight) >> 8 per channel.
QUORWB_API void AlphaBlendBoth(HDC dest, int x, int y, int width, int height, HDC a, int ax, int ay, HDC b, int bx,
                               int by, int weight);
// Copies the top-left width x height of `bitmap` to (x, y).
QUORWB_API void BlitBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height);

// Popup animation effects.
enum {
    kAnimNone = 0,
    kAnimRollDown = 1,
    kAnimRollRight = 2,
    kAnimOpenVertical = 3,
    kAnimOpenHorizontal = 4,
    kAnimBlindsHorizontal = 5,
    kAnimBlindsVertical = 6,
    kAnimGrowCorner = 7,
    kAnimRollDownRight = 8,
    kAnimStretchHeight = 9,
    kAnimStretchWidth = 10,
    kAnimRandomPixels = 11,
    kAnimFade = 12,
    kAnimRandom = 100,
};
// Plays the image (from the image context's origin) into `rect` of `dest` with an effect in
// `steps` steps over about `durationMs`, on the calling thread. Steps are at least one and the
// duration at most kMaxAnimationMs; every effect ends with a full copy of the image.
constexpr int kMaxAnimationMs = 1000;
QUORWB_API void PlayAnimation(const RECT& rect, HDC dest, HDC image, int effect, int steps, int durationMs);

// Copies the width x height buffer `memory` to the window's context except where a visible
// direct child window lies, so children are never overpainted by their parent's buffer.
QUORWB_API void BlitExcludingChildren(HWND hwnd, HDC windowDC, HDC memory, int width, int height);

}  // namespace quordraw
