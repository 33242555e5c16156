#pragma once
// tagDrawGDI: one figure a user drew on a chart pane (a line, a channel, a level set, a mark,
// a text...). Its points are anchored to bars and prices, so it follows scrolling and zooming;
// the pixels beside them are derived and recomputed before every paint. The chart modules keep
// the records in their own per-instrument files field by field; the record as a whole is never
// written anywhere.
#include <windows.h>

#include <cstdint>
#include <cwchar>

#include "quorwindowbase_api.h"

// Tool types. 8 has no figure and no palette button; the others are the palette's tools.
enum quorDrawType : int32_t {
    kDrawSegment = 1,         // segment between the two points
    kDrawLine = 2,            // straight line through both points, to the plot edges both ways
    kDrawArrowSegment = 3,    // segment with a dot at its end
    kDrawRay = 4,             // from the start through the end to the plot edge
    kDrawGoldenLevels = 5,    // 13 levels from 0 to 2.0
    kDrawUpMark = 6,          // icon, one click
    kDrawDownMark = 7,        // icon, one click
    kDrawNothing = 8,
    kDrawChannel = 9,         // a line and its parallel through a third point
    kDrawHalfEllipse = 10,
    kDrawRectangle = 11,
    kDrawAngleFan = 12,
    kDrawSpeedLines = 13,
    kDrawEqualIntervals = 14,
    kDrawTimeZones = 15,      // one click
    kDrawEighthLevels = 16,   // 9 levels from 0 to 1.0
    kDrawQuarterLevels = 17,  // 5 levels
    kDrawText = 18,           // one click, text from the text dialog
    kDrawHorizontal = 19,     // one click
    kDrawVertical = 20,       // one click
};
constexpr int kDrawTypeFirst = 1;
constexpr int kDrawTypeLast = 20;
// Characters of a text figure, without the terminator.
constexpr int kDrawTextChars = 31;

// Whether the click that places an object of this type also finishes it.
inline bool IsOneClickDrawType(int type) {
    return type == kDrawUpMark || type == kDrawDownMark || type == kDrawTimeZones || type == kDrawText ||
           type == kDrawHorizontal || type == kDrawVertical;
}

struct QUORWB_API tagDrawGDI {
    int32_t type = 0;
    int32_t period = 0;         // the pane's period when placed; other periods do not show it
    COLORREF colour = 0;        // 0 paints as yellow, and the painter stores yellow back
    POINT ptStart = {};         // derived from position and price
    double startPos = 0;        // absolute bar index of the first point
    double startPrice = 0;
    POINT ptEnd = {};
    double endPos = 0;
    double endPrice = 0;
    POINT ptThird = {};         // third point: the parallel of a channel only
    double thirdPos = 0;
    double thirdPrice = 0;
    POINT ptGrab = {};          // where the mouse last hit the object; reference of a whole move
    HRGN hRgn1 = nullptr;       // selects the object; rebuilt by each paint
    HRGN hRgn2 = nullptr;       // channel parallel, or a level set's end line
    wchar_t text[kDrawTextChars + 1] = {};

    tagDrawGDI() = default;
    // A record owns its two regions. A copy takes every field but the regions (the next paint
    // makes its own), so no two records ever hold, and later delete, the same region.
    tagDrawGDI(const tagDrawGDI& other);
    tagDrawGDI& operator=(const tagDrawGDI& other);
    tagDrawGDI(tagDrawGDI&& other) noexcept;
    tagDrawGDI& operator=(tagDrawGDI&& other) noexcept;
    ~tagDrawGDI();

    void DeleteRegions();
    // Copies at most kDrawTextChars characters of `value` (null: empty) and terminates.
    void SetText(const wchar_t* value);
};

// What a chart module keeps of a drawing in its per-instrument file: the tool, its period and
// colour, the three anchor points (bar position, price) and the text. Both charts store it; only
// the file keys and the way positions map to dates differ.
struct tagStoredDrawing {
    int32_t type = 0;            // drawing tool 1..20
    int32_t period = 0;
    COLORREF colour = 0;
    double position[3] = {};     // bar positions (slots of the minute chart's shown series)
    double price[3] = {};
    wchar_t text[kDrawTextChars + 1] = {};
};

inline tagDrawGDI DrawGDIFromStored(const tagStoredDrawing& d) {
    tagDrawGDI g;
    g.type = d.type;
    g.period = d.period;
    g.colour = d.colour;
    g.startPos = d.position[0];
    g.startPrice = d.price[0];
    g.endPos = d.position[1];
    g.endPrice = d.price[1];
    g.thirdPos = d.position[2];
    g.thirdPrice = d.price[2];
    g.SetText(d.text);
    return g;
}

inline tagStoredDrawing StoredFromDrawGDI(const tagDrawGDI& g) {
    tagStoredDrawing d;
    d.type = g.type;
    d.period = g.period;
    d.colour = g.colour;
    d.position[0] = g.startPos;
    d.price[0] = g.startPrice;
    d.position[1] = g.endPos;
    d.price[1] = g.endPrice;
    d.position[2] = g.thirdPos;
    d.price[2] = g.thirdPrice;
    wcsncpy(d.text, g.text, kDrawTextChars);
    return d;
}
