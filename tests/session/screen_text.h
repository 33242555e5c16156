// Reading a figure a chart writes on the screen: the text the figure must be is written with the
// chart's font on a surface of ours, and its ink (the pixels the letters cover, whatever their
// colour) is looked for on the screen, in each of the fonts the program writes with: the ink of a
// label and its figure together ("收:20.74") is found only where the chart wrote exactly that.
#pragma once
#include <string>
#include <vector>

#include "session_kit.h"

// The letters of a text as a font covers them: `on` is w x h, row by row.
struct Ink {
    int w = 0, h = 0;
    std::vector<bool> on;
};

// A part of the screen, with the pixels that are not its background (its commonest colour).
struct ScreenInk {
    int w = 0, h = 0;
    std::vector<COLORREF> pixels;
    std::vector<bool> on;
};

ScreenInk InkOnScreen(HWND w, const RECT& r);
// The fonts a chart may write with: the program's face at the heights of its font table.
const std::vector<HFONT>& ChartFonts();
Ink InkOf(HFONT font, const std::wstring& text);
// The ink of `text` as DrawTextW writes it with `flags` into `box` of a surface `size` big, cut to
// the letters' bounding box: what a list's cell shows when it holds the text. Empty when nothing
// is written.
Ink DrawnInk(HFONT font, const std::wstring& text, SIZE size, const RECT& box, UINT flags);
// Where the ink lies in the part of the screen: every pixel of its box inked exactly where the
// letters are; {-1, -1} when it is not there.
POINT FindInk(const ScreenInk& screen, const Ink& ink);
// Where the text lies in the part of the screen, written with one of the chart's fonts (the
// pixels of its box inked exactly where the letters are); {-1, -1} when it is not there.
POINT FindText(const ScreenInk& screen, const std::wstring& text);
// The strongest colour of the letters where FindText finds the text (smoothed letters are the
// writing colour blended into the background, the more the thinner), or -1.
COLORREF TextColour(const ScreenInk& screen, const std::wstring& text);
