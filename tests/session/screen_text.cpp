/*
 * Finds text on the screen by its shape, not by reading letters. A part of the screen becomes a
 * mask of pixels that differ from its background, the wanted text is drawn white on black in
 * memory and becomes a mask of the same kind, and one is slid over the other until every pixel
 * agrees. Since the font used on the screen is not known, each chart font is tried in turn. The
 * colour is then read from the screen's pixels under the mask that was found.
 */
#include "screen_text.h"

#include <algorithm>
#include <map>

ScreenInk InkOnScreen(HWND w, const RECT& r) {
    ScreenInk s;
    s.w = r.right - r.left;
    s.h = r.bottom - r.top;
    s.pixels = Look(w, r);
    std::map<COLORREF, size_t> counts;
    for (COLORREF c : s.pixels) ++counts[c];
    COLORREF back = 0;
    size_t most = 0;
    // The map is ordered and the comparison strict, so of two colours equally common the one with
    // the smaller value is the background.
    for (const auto& c : counts)
        if (c.second > most) most = c.second, back = c.first;
    for (COLORREF c : s.pixels) s.on.push_back(c != back);
    return s;
}

const std::vector<HFONT>& ChartFonts() {
    // The program's font table: its face at the heights of its regular and bold fonts.
    static std::vector<HFONT> fonts;
    // Made on the first call and kept for later ones: six heights in two weights, 12 fonts. Their
    // order is the order of the search.
    if (fonts.empty())
        for (int height : {16, 18, 20, 14, 12, 24})
            for (int weight : {FW_NORMAL, FW_MEDIUM})
                fonts.push_back(::CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑"));
    return fonts;
}

Ink InkOf(HFONT font, const std::wstring& text) {
    Ink ink;
    // Text can only be measured on a device context with the font selected, so a tiny surface
    // serves for that before the real one can be sized.
    testkit::DibSurface measure(4, 4);
    HGDIOBJ old = ::SelectObject(measure.dc(), font);
    SIZE size = {};
    ::GetTextExtentPoint32W(measure.dc(), text.c_str(), (int)text.size(), &size);
    ::SelectObject(measure.dc(), old);
    if (size.cx <= 0 || size.cy <= 0) return ink;
    testkit::DibSurface surface(size.cx, size.cy);
    surface.Fill(RGB(0, 0, 0));
    old = ::SelectObject(surface.dc(), font);
    ::SetBkMode(surface.dc(), TRANSPARENT);
    ::SetTextColor(surface.dc(), RGB(255, 255, 255));
    ::TextOutW(surface.dc(), 0, 0, text.c_str(), (int)text.size());
    ::SelectObject(surface.dc(), old);
    ::GdiFlush();
    ink.w = size.cx;
    ink.h = size.cy;
    // GDI may hold drawing calls back; the flush above makes sure they have reached the pixels
    // read here.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) ink.on.push_back(surface.Pixel(x, y) != RGB(0, 0, 0));
    return ink;
}

Ink DrawnInk(HFONT font, const std::wstring& text, SIZE size, const RECT& box, UINT flags) {
    Ink ink;
    if (size.cx <= 0 || size.cy <= 0) return ink;
    testkit::DibSurface surface(size.cx, size.cy);
    surface.Fill(RGB(0, 0, 0));
    HGDIOBJ old = ::SelectObject(surface.dc(), font);
    ::SetBkMode(surface.dc(), TRANSPARENT);
    ::SetTextColor(surface.dc(), RGB(255, 255, 255));
    RECT r = box;
    ::DrawTextW(surface.dc(), text.c_str(), (int)text.size(), &r, flags);
    ::SelectObject(surface.dc(), old);
    ::GdiFlush();
    // Starts inside out, so the first inked pixel sets all four sides, and right stays at 0 when
    // nothing was drawn. Right and bottom lie one past the ink: a single pixel at (3, 5) gives 3,
    // 5, 4, 6, a box of 1 x 1.
    RECT bounds = {size.cx, size.cy, 0, 0};
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (surface.Pixel(x, y) != RGB(0, 0, 0)) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    if (bounds.right <= bounds.left) return ink;
    ink.w = bounds.right - bounds.left;
    ink.h = bounds.bottom - bounds.top;
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) ink.on.push_back(surface.Pixel(x, y) != RGB(0, 0, 0));
    return ink;
}

POINT FindInk(const ScreenInk& screen, const Ink& ink) {
    if (ink.w <= 0 || ink.h <= 0) return POINT{-1, -1};
    // The ink must fit whole: with a screen part 10 high and ink 4 high, y runs from 0 to 6. An
    // inked pixel too many rules a place out just as a missing one does.
    for (int y = 0; y + ink.h <= screen.h; ++y)
        for (int x = 0; x + ink.w <= screen.w; ++x) {
            bool same = true;
            for (int iy = 0; iy < ink.h && same; ++iy)
                for (int ix = 0; ix < ink.w && same; ++ix)
                    same = screen.on[(size_t)(y + iy) * screen.w + x + ix] == ink.on[(size_t)iy * ink.w + ix];
            if (same) return POINT{x, y};
        }
    return POINT{-1, -1};
}

namespace {

// Where the text lies written with one of the chart's fonts, with its ink in that font.
POINT FindInChartFonts(const ScreenInk& screen, const std::wstring& text, Ink* found) {
    for (HFONT font : ChartFonts()) {
        *found = InkOf(font, text);
        // Skips a font in which the text has no size or is larger than the screen part.
        if (found->w == 0 || found->w > screen.w || found->h > screen.h) continue;
        const POINT at = FindInk(screen, *found);
        if (at.x >= 0) return at;
    }
    return POINT{-1, -1};
}

}  // namespace

POINT FindText(const ScreenInk& screen, const std::wstring& text) {
    Ink ink;
    return FindInChartFonts(screen, text, &ink);
}

COLORREF TextColour(const ScreenInk& screen, const std::wstring& text) {
    Ink ink;
    const POINT at = FindInChartFonts(screen, text, &ink);
    // All bits set is no colour RGB can make, since its top byte is 0, so callers can tell it from
    // black or white.
    if (at.x < 0) return (COLORREF)-1;
    // Letters are smoothed into the background: the strongest inked pixel is nearest the colour.
    COLORREF colour = (COLORREF)-1;
    // Strength is the sum of the three channels, 0 to 765. Starting below 0 lets even a black
    // inked pixel be taken.
    int strongest = -1;
    for (int y = 0; y < ink.h; ++y)
        for (int x = 0; x < ink.w; ++x) {
            const COLORREF c = screen.pixels[(size_t)(at.y + y) * screen.w + at.x + x];
            const int strength = GetRValue(c) + GetGValue(c) + GetBValue(c);
            if (ink.on[(size_t)y * ink.w + x] && strength > strongest) strongest = strength, colour = c;
        }
    return colour;
}
