#pragma once
// The scroll bar the grids draw themselves. It has no window: the owning grid paints it into
// its buffer with Draw, hands it its mouse and timer events first, and receives the results as
// posted messages: UWM_SCROLLBAR (wParam the horizontal flag, lParam the new position) on arrow
// clicks and their repeats, track clicks and thumb drags; UWM_SCROLL_END when a drag ends or an
// arrow button is released; UWM_LIST_SUBSCRIBE after a track click of a vertical bar.
// The owner answers UWM_SCROLLBAR by scrolling and calling SetRange with the new position.
//
// Arrow buttons repeat on the owner's timer 392 (horizontal) or 393 (vertical) every 400 ms.
// Coordinates are the owner's client coordinates. UI thread only.
#include <windows.h>

#include <array>

#include "quorGdiShare.h"
#include "quorwindowbase_api.h"

class QUORWB_API ScrollBarCtrl {
public:
    enum Part { kNone = -1, kTrack = 0, kFirstButton = 1, kSecondButton = 2, kThumb = 3 };
    enum : UINT { kHorizontalTimer = 392, kVerticalTimer = 393, kRepeatMs = 400 };

    explicit ScrollBarCtrl(HWND owner = nullptr, int horizontal = 0);
    ~ScrollBarCtrl();
    ScrollBarCtrl(const ScrollBarCtrl&) = delete;
    ScrollBarCtrl& operator=(const ScrollBarCtrl&) = delete;

    // Stores the range (the previous position becomes the last drawn one). 1 when there is
    // something to scroll (position > minimum or position + page < maximum); 0, and nothing
    // stored, while disabled.
    int SetRange(int maximum, int minimum, int position, int page);
    // Paints the bar into (x, y, width, height) of dc; offset is the bar's top as the owner
    // places the vertical thumb. Sizes too small for the buttons draw what fits.
    void Draw(HDC dc, int x, int y, int width, int height, int offset);
    // Nonzero when the event was the bar's.
    int OnLButtonDown(POINT point);
    int OnLButtonUp(POINT point);
    int OnMouseMove(POINT point);
    int OnTimer(UINT_PTR id);
    // Deletes the built bitmaps, pens and the kept bar picture; the next Draw builds them again.
    void ReleaseImages();

    UINT_PTR TimerId() const { return horizontal ? kHorizontalTimer : kVerticalTimer; }

    HWND owner;
    int disabled = 0;
    int horizontal;
    int buttonSize = 18;
    int hotPart = kNone;
    int maximum = 0, minimum = 0, position = 0, page = 0;
    int width = 0, height = 0, offset = 0;
    RECT barRect = {}, firstButtonRect = {}, secondButtonRect = {}, thumbRect = {};
    int thumbLength = 0;
    double pixelsPerUnit = 0;
    int dragging = 0;
    int dragStartPosition = 0;
    POINT pressPoint = {}, lastPoint = {};
    POINT thumbOrigin = {};
    int lastDrawnPosition = 0;
    BYTE alpha[2];                  // constant alpha: no part hot, a part hot
    COLORREF background[6];         // border, gradient start, gradient end: idle bar, hot bar
    COLORREF partColors[9];         // the same three per state: idle, normal, hot
    COLORREF arrowColors[3];        // arrow pen per state

private:
    int HitTest(POINT point) const;
    int StateOf(int part) const;
    void Post(UINT msg, WPARAM wParam, LPARAM lParam) const;
    void BuildStaticImages();
    void BuildThumbImages();
    void PlaceThumb(int x, int y);
    void DrawArrow(HDC dc, int left, int top, bool first, int state) const;
    // What the bar's picture is drawn from: its size, the parts' states and places, the colours.
    using CanvasKey = std::array<int, 21>;
    CanvasKey KeyOfCanvas(int w, int h) const;
    // Draws the bar's picture (w x h, at 0, 0) into canvas_.
    void DrawCanvas(HDC like, int x, int y, int w, int h);

    HBITMAP backgroundImages_[2] = {};
    HBITMAP firstButtonImages_[3] = {};
    HBITMAP secondButtonImages_[3] = {};
    HBITMAP thumbImages_[3] = {};
    int thumbImagesLength_ = 0, thumbImagesThickness_ = 0;   // what thumbImages_ were built for
    COLORREF thumbImagesColors_[9] = {};
    // The bar as last drawn, kept across paints: a paint that changes nothing on the bar copies
    // it instead of building the bar again.
    HBITMAP canvas_ = nullptr;
    int canvasWidth_ = 0, canvasHeight_ = 0;
    CanvasKey canvasKey_ = {};
    quorwb::SharedGdiPen arrowPens_[3];   // shared with the other scroll bars
};
