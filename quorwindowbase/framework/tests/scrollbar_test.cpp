// The grids' scroll bar: geometry after a paint, and the messages its owner receives from
// clicks, drags and the repeat timer. The owner is a recorder window; the tests feed the events.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "ScrollBarCtrl.h"
#include "quormessages.h"
#include "testkit.h"

namespace {

// One recorded message cut down to the three values the tests compare, so that whole sequences can
// be checked with a single EXPECT_EQ.
struct Posted {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted& o) const { return msg == o.msg && wParam == o.wParam && lParam == o.lParam; }
};

// Lets gtest print a readable list when two sequences differ. std::hex stays set on a stream, so
// std::dec is needed before the parameters.
std::ostream& operator<<(std::ostream& os, const Posted& p) {
    return os << "{0x" << std::hex << p.msg << std::dec << ", " << p.wParam << ", " << p.lParam << "}";
}

class ScrollBar : public ::testing::Test {
protected:
    // What reached the owner since the last call.
    std::vector<Posted> Messages() {
        // The bar posts its messages, so they must be pumped through the queue before the recorder
        // has them.
        testkit::PumpPending();
        std::vector<Posted> out;
        for (const auto& m : owner_.messages()) {
            // Other messages reach the owner window too, and would upset the exact comparisons.
            if (m.msg == UWM_SCROLLBAR || m.msg == UWM_SCROLL_END || m.msg == UWM_LIST_SUBSCRIBE) {
                out.push_back({m.msg, m.wParam, m.lParam});
            }
        }
        // Clearing makes each call return only what came after the previous one.
        owner_.Clear();
        return out;
    }
    // Draws to the off-screen surface. A bar knows its button and thumb rectangles only after a
    // Draw, so tests paint before they aim at a part.
    void Paint(ScrollBarCtrl& bar, int x, int y, int w, int h) { bar.Draw(surface_.dc(), x, y, w, h, y); }
    static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    testkit::RecorderWindow owner_{false};
    testkit::DibSurface surface_{640, 480};
};

// SetRange takes maximum, minimum, position and page in that order.
TEST_F(ScrollBar, SetRangeTellsWhetherThereIsSomethingToScroll) {
    ScrollBarCtrl bar(owner_.hwnd(), 0);
    EXPECT_EQ(bar.SetRange(100, 0, 0, 100), 0);    // everything shown
    EXPECT_EQ(bar.SetRange(100, 0, 0, 10), 1);
    EXPECT_EQ(bar.SetRange(100, 0, 90, 10), 1);    // at the end, but above the minimum
    // Storing a position does not count as drawing it: no Draw has run, so this is still 0
    // although the position is 90.
    EXPECT_EQ(bar.lastDrawnPosition, 0);
    bar.disabled = 1;
    EXPECT_EQ(bar.SetRange(50, 0, 5, 5), 0);
    EXPECT_EQ(bar.maximum, 100);                   // nothing stored while disabled
}

// A page of 10 in 100 would give about 16 of the 164 track pixels, so the minimum length of 36
// applies throughout. The offset is position * 164 / 100, which ignores the thumb's own length. At
// position 80 that is 131, and 28 + 131 + 36 = 195 would pass the second button at 192, so the
// thumb is held back from there on.
TEST_F(ScrollBar, HorizontalThumbStaysOnTheTrack) {
    ScrollBarCtrl bar(owner_.hwnd(), 1);
    for (int position = 0; position <= 100; position += 5) {
        bar.SetRange(100, 0, position, 10);
        Paint(bar, 10, 50, 200, 18);
        EXPECT_EQ(bar.thumbLength, 36) << position;   // never shorter than two buttons
        EXPECT_GE(bar.thumbRect.left, 10 + 18) << position;
        EXPECT_LE(bar.thumbRect.right, 10 + 200 - 18) << position;
        // One pixel is left free on either side of the thumb: 16 of the bar's 18.
        EXPECT_EQ(bar.thumbRect.top, 51);
        EXPECT_EQ(bar.thumbRect.bottom - bar.thumbRect.top, 16);
    }
    bar.SetRange(100, 0, 50, 10);
    Paint(bar, 10, 50, 200, 18);
    EXPECT_EQ(bar.thumbRect.left, 10 + 18 + 50 * 164 / 100);
    // The buttons are squares as long as the bar is thick, 18 pixels, one at each end.
    const RECT first = {10, 50, 28, 68}, second = {192, 50, 210, 68};
    EXPECT_TRUE(::EqualRect(&bar.firstButtonRect, &first));
    EXPECT_TRUE(::EqualRect(&bar.secondButtonRect, &second));
}

// Unlike the horizontal bar, this one scales by the thumb's travel: 264 - 36 = 228 pixels for 1000
// - 50 = 950 units. Position 500 gives 120 pixels below the button. Position 1000 lies beyond
// maximum - page and is drawn where 950 is.
TEST_F(ScrollBar, VerticalThumbFollowsThePosition) {
    ScrollBarCtrl bar(owner_.hwnd(), 0);
    struct Case {
        int position, top;
    };
    // Track 264 px, thumb 36, 950 units: 0.24 px per unit.
    const Case cases[] = {{0, 18}, {500, 18 + 120}, {950, 300 - 18 - 36}, {1000, 300 - 18 - 36}};
    for (const Case& c : cases) {
        bar.SetRange(1000, 0, c.position, 50);
        Paint(bar, 0, 0, 18, 300);
        EXPECT_EQ(bar.thumbRect.top, c.top) << c.position;
        EXPECT_EQ(bar.thumbRect.bottom - bar.thumbRect.top, 36);
    }
    EXPECT_DOUBLE_EQ(bar.pixelsPerUnit, 228.0 / 950.0);
}

// The minimum thumb length does not apply to a page of 0: the length is 0 and the rectangle empty.
TEST_F(ScrollBar, PageZeroDrawsNoThumb) {
    ScrollBarCtrl bar(owner_.hwnd(), 0);
    bar.SetRange(100, 0, 0, 0);
    Paint(bar, 0, 0, 18, 200);
    EXPECT_EQ(bar.thumbLength, 0);
    EXPECT_TRUE(::IsRectEmpty(&bar.thumbRect));
}

TEST_F(ScrollBar, DegenerateSizesAndRangesAreSafe) {
    struct Case {
        int horizontal, w, h, maximum, minimum, position, page;
    };
    // In turn: no height, too short for two buttons, horizontal and too short, an empty range, a
    // page equal to the range, a page larger than the range, minimum equal to maximum, and all
    // zero.
    const Case cases[] = {
        {0, 18, 0, 100, 0, 0, 10},   {0, 18, 10, 100, 0, 0, 10},  {1, 30, 18, 100, 0, 50, 10},
        {0, 18, 300, 0, 0, 0, 10},   {0, 18, 300, 10, 0, 0, 10},  {1, 200, 18, 10, 0, 0, 40},
        {0, 18, 300, 10, 10, 10, 5}, {0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ScrollBarCtrl bar(owner_.hwnd(), c.horizontal);
        bar.SetRange(c.maximum, c.minimum, c.position, c.page);
        Paint(bar, 5, 5, c.w, c.h);
        // Without a thumb the rectangle need not lie inside the bar, so there is nothing to bound.
        if (bar.thumbLength > 0) {
            EXPECT_GE(bar.thumbRect.left, 5);
            EXPECT_LE(bar.thumbRect.right, 5 + c.w);
            EXPECT_GE(bar.thumbRect.top, 5);
            EXPECT_LE(bar.thumbRect.bottom, 5 + c.h);
        }
        // Every part clicked and dragged: no division by zero, positions inside the range.
        for (POINT p : {Centre(bar.barRect), Centre(bar.thumbRect), POINT{5 + c.w / 2, 5 + c.h - 1}}) {
            bar.OnMouseMove(p);
            bar.OnLButtonDown(p);
            // Moving by 40 on both axes drags along the bar whichever way it lies.
            bar.OnMouseMove({p.x + 40, p.y + 40});
            bar.OnLButtonUp(p);
        }
        for (const Posted& m : Messages()) {
            // Only this message carries a position. The others have lParam 0, which would fail the
            // lower bound in the case whose minimum is 10.
            if (m.msg == UWM_SCROLLBAR) {
                EXPECT_GE(m.lParam, c.minimum);
                EXPECT_LE(m.lParam, c.maximum);
            }
        }
    }
}

// wParam tells the owner which bar is meant: 1 for horizontal, 0 for vertical.
TEST_F(ScrollBar, ArrowButtonsPostAndRepeat) {
    ScrollBarCtrl bar(owner_.hwnd(), 1);
    bar.SetRange(100, 0, 40, 10);
    Paint(bar, 0, 0, 200, 18);
    const POINT first = Centre(bar.firstButtonRect), second = Centre(bar.secondButtonRect);

    EXPECT_EQ(bar.OnMouseMove(first), 1);
    EXPECT_EQ(bar.hotPart, ScrollBarCtrl::kFirstButton);
    EXPECT_EQ(::GetCapture(), owner_.hwnd());   // kept until the mouse leaves the bar
    EXPECT_EQ(bar.OnLButtonDown(first), 1);
    // The tick is fed by hand, so the test need not wait for the real timer.
    EXPECT_EQ(bar.OnTimer(ScrollBarCtrl::kHorizontalTimer), 1);
    EXPECT_EQ(bar.OnTimer(ScrollBarCtrl::kVerticalTimer), 0);   // the other bar's timer
    EXPECT_EQ(bar.OnLButtonUp(first), 1);
    // Both messages say 39 because the bar only proposes a position. It stays at 40 until the
    // owner answers with SetRange, which the recorder never does.
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLLBAR, 1, 39}, {UWM_SCROLLBAR, 1, 39}, {UWM_SCROLL_END, 0, 0}}));
    // KillTimer returns FALSE when there is no such timer, which shows the release has already
    // removed it.
    EXPECT_FALSE(::KillTimer(owner_.hwnd(), ScrollBarCtrl::kHorizontalTimer));   // stopped on release

    bar.OnMouseMove(second);
    bar.OnLButtonDown(second);
    bar.OnLButtonUp(second);
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLLBAR, 1, 41}, {UWM_SCROLL_END, 0, 0}}));

    // At the ends nothing moves, but the release still ends the scroll once.
    bar.SetRange(100, 0, 0, 10);
    bar.OnMouseMove(first);
    bar.OnLButtonDown(first);
    bar.OnTimer(ScrollBarCtrl::kHorizontalTimer);
    bar.OnLButtonUp(first);
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLL_END, 0, 0}}));

    ScrollBarCtrl vertical(owner_.hwnd(), 0);
    // 90 + 10 = 100, so the down button has nowhere to go and only the end message is expected.
    vertical.SetRange(100, 0, 90, 10);   // position + page reaches the maximum
    Paint(vertical, 300, 0, 18, 200);
    const POINT down = Centre(vertical.secondButtonRect);
    vertical.OnMouseMove(down);
    vertical.OnLButtonDown(down);
    vertical.OnTimer(ScrollBarCtrl::kVerticalTimer);
    vertical.OnLButtonUp(down);
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLL_END, 0, 0}}));
}

// A track click turns the pixel into a position at once, with no stepping by pages. The vertical
// bar follows it with UWM_LIST_SUBSCRIBE; the horizontal one does not.
TEST_F(ScrollBar, TrackClicksJumpAndTheVerticalBarAsksForRows) {
    ScrollBarCtrl bar(owner_.hwnd(), 1);
    bar.SetRange(100, 0, 0, 10);
    Paint(bar, 0, 0, 218, 18);   // 182 px between the buttons
    // 91 of 182 pixels is half of the range, position 50. The thumb covers 18 to 54, so the point
    // is on bare track.
    POINT p = {18 + 91, 9};
    bar.OnMouseMove(p);
    ASSERT_EQ(bar.hotPart, ScrollBarCtrl::kTrack);
    bar.OnLButtonDown(p);
    // 181 pixels into the track would be position 99, which is cut to 100 - 10 = 90.
    p = {218 - 19, 9};   // near the end: kept to maximum - page
    bar.OnMouseMove(p);
    bar.OnLButtonDown(p);
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLLBAR, 1, 50}, {UWM_SCROLLBAR, 1, 90}}));

    ScrollBarCtrl vertical(owner_.hwnd(), 0);
    vertical.SetRange(1000, 0, 0, 50);
    Paint(vertical, 0, 0, 18, 300);
    // The offset is taken from the start of the track, 168 - 18 = 150 pixels, and scaled by the
    // thumb's travel of 228: 950 * 150 / 228 = 625.
    p = {9, 18 + 36 + 114};   // below the thumb, half way down the thumb's travel
    vertical.OnMouseMove(p);
    vertical.OnLButtonDown(p);
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLLBAR, 0, 950 * 150 / 228}, {UWM_LIST_SUBSCRIBE, 0, 0}}));
}

// The drag adds the distance moved to the position: 25 pixels at 228 / 950 pixels per unit are
// 104.2 units, so 100 becomes 204 with the fraction dropped. The far move is cut to 1000 - 50 =
// 950.
TEST_F(ScrollBar, ThumbDragPostsPositionsByPixelsPerUnit) {
    ScrollBarCtrl bar(owner_.hwnd(), 0);
    bar.SetRange(1000, 0, 100, 50);
    Paint(bar, 0, 0, 18, 300);
    POINT press = Centre(bar.thumbRect);
    bar.OnMouseMove(press);
    ASSERT_EQ(bar.hotPart, ScrollBarCtrl::kThumb);
    EXPECT_EQ(bar.OnLButtonDown(press), 1);
    EXPECT_EQ(bar.OnMouseMove(press), 1);                       // unchanged point: consumed, nothing posted
    EXPECT_EQ(bar.OnMouseMove({press.x, press.y + 25}), 1);     // 25 px = 104.2 units
    // The point is also 50 pixels to the side, off the bar: a drag goes on wherever the mouse is
    // until the release.
    EXPECT_EQ(bar.OnMouseMove({press.x + 50, press.y + 2000}), 1);   // far past the end
    // The release posts no position of its own, only the end of the scroll.
    EXPECT_EQ(bar.OnLButtonUp({press.x, press.y + 2000}), 1);
    EXPECT_EQ(Messages(), (std::vector<Posted>{{UWM_SCROLLBAR, 0, 204}, {UWM_SCROLLBAR, 0, 950}, {UWM_SCROLL_END, 0, 0}}));
    EXPECT_EQ(bar.dragging, 0);
}

// Hovering takes the mouse capture so that the owner also sees the move that leaves the bar. That
// move clears the hot part, gives the capture back and returns 0, leaving the event to others.
TEST_F(ScrollBar, LeavingTheBarClearsTheHotPartAndTheCapture) {
    ScrollBarCtrl bar(owner_.hwnd(), 1);
    bar.SetRange(100, 0, 0, 10);
    Paint(bar, 0, 0, 200, 18);
    bar.OnMouseMove(Centre(bar.barRect));
    EXPECT_EQ(::GetCapture(), owner_.hwnd());
    EXPECT_EQ(bar.OnMouseMove({100, 100}), 0);
    EXPECT_EQ(bar.hotPart, ScrollBarCtrl::kNone);
    EXPECT_NE(::GetCapture(), owner_.hwnd());
    // The same point that was hot before is now ignored.
    bar.disabled = 1;
    EXPECT_EQ(bar.OnMouseMove(Centre(bar.barRect)), 0);
}

TEST_F(ScrollBar, DrawsTheArrowsInTheArrowColour) {
    ScrollBarCtrl bar(owner_.hwnd(), 1);
    bar.SetRange(100, 0, 0, 10);
    // This COLORREF is pure red, so a pixel the bar fails to paint has a red value of 0xFF and
    // cannot pass the track check below.
    surface_.Fill(0x0000FF);
    Paint(bar, 0, 0, 200, 18);
    EXPECT_EQ(surface_.Pixel(9, 9), 0xFAFAFAu);         // inside the left arrow
    EXPECT_EQ(surface_.Pixel(200 - 9, 9), 0xFAFAFAu);   // inside the right arrow
    // With position 0 the thumb ends at x = 54, so x = 120 is bare track.
    const COLORREF track = surface_.Pixel(120, 9);
    EXPECT_LE(GetRValue(track), 0x60);                  // dark, not the ground behind the bar
    // The bar covers x = 0 to 199, which makes 200 the first column beside it.
    EXPECT_EQ(surface_.Pixel(200, 9), 0x0000FFu);        // nothing outside the bar
}

// The bar keeps its picture across paints and builds it again only when something it shows
// changed: after each change, a bar drawn many times shows what a new bar in the same state draws.
TEST_F(ScrollBar, KeptPictureShowsWhatABarDrawnAfreshShows) {
    for (int horizontal = 0; horizontal <= 1; ++horizontal) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        ScrollBarCtrl kept(owner_.hwnd(), horizontal);
        int length = 300;
        // Turns thickness and length into width and height, so that one table serves both
        // directions.
        auto size = [&](int w, int h) -> POINT { return horizontal ? POINT{h, w} : POINT{w, h}; };
        // The changes add up: each case starts from the state the one before left, so their order
        // matters. "dragged" also clears the hot part so that only the dragging flag can change
        // the look, and "dropped" takes that flag back.
        const struct {
            const char* name;
            std::function<void()> change;
        } cases[] = {
            {"nothing", [] {}},
            {"position", [&] { kept.SetRange(1000, 0, 400, 50); }},
            {"page", [&] { kept.SetRange(1000, 0, 400, 300); }},
            {"hot track", [&] { kept.hotPart = ScrollBarCtrl::kTrack; }},
            {"hot first button", [&] { kept.hotPart = ScrollBarCtrl::kFirstButton; }},
            {"hot second button", [&] { kept.hotPart = ScrollBarCtrl::kSecondButton; }},
            {"hot thumb", [&] { kept.hotPart = ScrollBarCtrl::kThumb; }},
            {"dragged", [&] { kept.dragging = 1; kept.hotPart = ScrollBarCtrl::kNone; }},
            {"dropped", [&] { kept.dragging = 0; }},
            {"longer", [&] { length = 360; }},
            // New colours take effect through ReleaseImages.
            {"arrow colour", [&] { kept.arrowColors[0] = 0x00FF00; kept.ReleaseImages(); }},
            {"part colours", [&] {
                 kept.partColors[0] = 0xFF0000;
                 kept.partColors[1] = 0x0000FF;
                 kept.ReleaseImages();
             }},
        };
        kept.SetRange(1000, 0, 100, 50);
        testkit::DibSurface afresh(640, 480);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            c.change();
            const POINT extent = size(18, length);
            for (int i = 0; i < 2; ++i) {   // the second paint copies what the first one kept
                // Refilling before each paint wipes the previous picture, so the second paint has
                // to put every pixel of the bar there itself.
                surface_.Fill(0x405060);
                // Setting the same range again, as an owner may before every paint, must not alter
                // the picture.
                kept.SetRange(kept.maximum, kept.minimum, kept.position, kept.page);
                Paint(kept, 20, 10, extent.x, extent.y);
            }
            // A new bar has no kept picture, so it must draw from its state. All state that
            // affects the look, colours included, is copied before its first Draw.
            ScrollBarCtrl fresh(owner_.hwnd(), horizontal);
            fresh.SetRange(kept.maximum, kept.minimum, kept.position, kept.page);
            fresh.hotPart = kept.hotPart;
            fresh.dragging = kept.dragging;
            std::memcpy(fresh.arrowColors, kept.arrowColors, sizeof fresh.arrowColors);
            std::memcpy(fresh.partColors, kept.partColors, sizeof fresh.partColors);
            afresh.Fill(0x405060);
            // Paint would draw on surface_, so this bar is drawn directly on the second surface,
            // with the same arguments.
            fresh.Draw(afresh.dc(), 20, 10, extent.x, extent.y, 10);
            ::GdiFlush();
            // GDI may hold drawing calls back, so the flush has to come before the pixels are read
            // from memory. The whole surface is compared, which also catches anything painted
            // outside the bar.
            EXPECT_TRUE(std::equal(surface_.bits(), surface_.bits() + 640 * 480, afresh.bits()));
        }
    }
}

}  // namespace
