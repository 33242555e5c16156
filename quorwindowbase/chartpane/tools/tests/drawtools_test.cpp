// The drawing tools on a real pane window, driven by mouse and key messages: every tool placed,
// its hit region checked, selected, moved whole and erased; handle drags, the channel's third
// point, the period filter, the faults that must not come back, and the prices on drawn lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawtools_fixture.h"
#include "quormessages.h"

namespace {

using drawtest::BarX;
using drawtest::PaneFixture;
using drawtest::PriceY;

// Besides filling kTools, this is built in place by later tests that hand it to Place. Place reads
// only the type and the clicks, so those tests leave the hit point and the text empty.
struct ToolCase {
    int type;
    POINT p1, p2, p3;   // clicks (p2 and p3 only as far as the tool takes them)
    POINT hit;          // on the figure, off its handles
    const char* what;
};

// Points on the bar grid: bar k at x 64 + 6k, price 386 - y.
const POINT A = {BarX(10), 200};   // (124, 200)
const POINT B = {BarX(30), 120};   // (244, 120)
const POINT C = {BarX(20), 240};   // (184, 240): the channel's third point

// The hit points follow from the grid. From A to B the line rises 80 pixels over 120, so the
// straight line is at y 80 when x is 304, 180 pixels right of A. The channel's parallel starts at
// C and is at 240 - 40 = 200 when x is 244. Equal intervals repeat the 120 pixels between A and B,
// so their third line is at 124 + 240 = 364. Type 8 has a test of its own, because it has no
// figure to hit.
const ToolCase kTools[] = {
    {1, A, B, {}, {184, 160}, "segment: its middle"},
    {2, A, B, {}, {304, 80}, "straight line: beyond the end point"},
    {3, A, B, {}, {184, 160}, "segment with end dot: its middle"},
    {4, A, B, {}, {304, 80}, "ray: beyond the end point"},
    {5, A, B, {}, {420, 200}, "golden levels: the start line"},
    {6, A, {}, {}, {A.x + 8, A.y + 8}, "up mark: inside the icon"},
    {7, A, {}, {}, {A.x + 8, A.y + 8}, "down mark: inside the icon"},
    {9, A, B, C, {244, 200}, "channel: on the parallel"},
    {10, A, B, {}, {209, 177}, "half ellipse: on the arc"},
    {11, A, B, {}, {184, 120}, "rectangle: the top edge"},
    {12, A, B, {}, {184, 160}, "angle fan: the 1:1 line"},
    {13, A, B, {}, {184, 160}, "speed lines: the 1:1 line"},
    {14, A, B, {}, {364, 300}, "equal intervals: the third line"},
    {15, A, {}, {}, {A.x, 300}, "time zones: the first line"},
    {16, A, B, {}, {420, 200}, "eighth levels: the start line"},
    {17, A, B, {}, {420, 120}, "quarter levels: the end line"},
    {18, A, {}, {}, {A.x + 26, A.y + 8}, "text: inside its box"},
    {19, A, {}, {}, {420, 200}, "horizontal line: right of the click"},
    {20, A, {}, {}, {A.x, 320}, "vertical line: below the click"},
};

// The number of clicks that finish a tool. Types that are neither one-click tools nor the channel
// count as two.
int Clicks(int type) {
    if (IsOneClickDrawType(type)) return 1;
    return type == kDrawChannel ? 3 : 2;
}

// Drives one tool from arming to its last click, so the object comes back finished and the palette
// disarmed. A move comes before the second and third clicks, as with a real mouse. The colour is
// pure green, which later tests look for pixel by pixel.
void Place(PaneFixture& f, const ToolCase& c) {
    f.Arm(c.type, 0x00FF00);
    f.Down(c.p1);
    if (Clicks(c.type) >= 2) {
        f.Move(c.p2);
        f.Down(c.p2);
    }
    if (Clicks(c.type) == 3) {
        f.Move(c.p3);
        f.Down(c.p3);
    }
}

// Runs one life of each tool in kTools: place, paint, hover, pick, move whole, drop, erase. The
// order matters, because hit tests on a figure use the regions made by the latest paint.
TEST(DrawTools, EveryToolIsPlacedHitSelectedMovedAndErasedByTheMouse) {
    for (const ToolCase& c : kTools) {
        SCOPED_TRACE(c.what);
        // A fresh pane for each tool keeps the object under test at index 0 and starts the message
        // counts at zero.
        PaneFixture f;
        Place(f, c);
        ASSERT_EQ(1, f.tools->DrawGDI_GetCount());
        tagDrawGDI* o = f.Object(0);
        EXPECT_EQ(c.type, o->type);
        EXPECT_EQ(0x00FF00u, o->colour);
        EXPECT_EQ(0, f.palette.m_bDrawArmed) << "the tool is used up";
        EXPECT_EQ(0, f.tools->m_bDrawing);
        EXPECT_EQ(0, f.tools->m_bThirdPoint);
        EXPECT_EQ(0, f.pane.placing);
        // A is at x 124 and y 200, so the bar is (124 - 64) / 6 = 10 and the price is 386 - 200 =
        // 186.
        EXPECT_EQ(10.0, o->startPos);
        EXPECT_EQ(186.0, o->startPrice);
        if (Clicks(c.type) == 1) {
            EXPECT_EQ(o->startPos, o->endPos) << "one click: start and end are equal";
            EXPECT_EQ(o->startPrice, o->endPrice);
        } else {
            // B is at x 244 and y 120, which gives bar 180 / 6 = 30 and price 386 - 120 = 266.
            EXPECT_EQ(30.0, o->endPos);
            EXPECT_EQ(266.0, o->endPrice);
        }
        // One message for the whole placement, whether the tool took one, two or three clicks.
        EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));

        // The region made by the paint holds the figure and nothing far from it.
        f.Paint();
        // A figure may keep its hit area in either region, so one of the two is enough here and in
        // the check below.
        ASSERT_TRUE(o->hRgn1 || o->hRgn2);
        const bool inRegion = (o->hRgn1 && ::PtInRegion(o->hRgn1, c.hit.x, c.hit.y)) ||
                              (o->hRgn2 && ::PtInRegion(o->hRgn2, c.hit.x, c.hit.y));
        EXPECT_TRUE(inRegion) << c.hit.x << "," << c.hit.y;
        EXPECT_EQ(-1, f.tools->HitTestDrawObject({540, 380}));
        // This matters for the steps below: a click inside a handle box would start a handle drag
        // and not a whole move.
        EXPECT_EQ(-1, f.tools->HitTestDrawHandle(c.hit, 0)) << "the hit point is off the handles";

        // Hovering reports it; a click picks it for a whole move.
        f.Clear();
        f.Move(c.hit);
        EXPECT_EQ(0, f.tools->m_nHoverDraw);
        EXPECT_EQ(std::vector<WPARAM>{0}, f.Params(UWM_DRAW_SELECT));
        f.Clear();
        f.Down(c.hit);
        EXPECT_EQ(0, f.tools->m_nSelectedDraw);
        EXPECT_EQ(0, f.tools->m_nMovingDraw);
        // The pick posts -1 first and then the index of the picked object. Params keeps the order
        // of arrival, so the order is checked too.
        EXPECT_EQ((std::vector<WPARAM>{static_cast<WPARAM>(-1), 0}), f.Params(UWM_DRAW_SELECT));
        EXPECT_EQ(0u, f.Posted(UWM_PANE_CLICK)) << "a pick is not a click on the chart";

        // Five bars right and twenty price units down.
        const POINT to = {c.hit.x + 30, c.hit.y + 20};
        f.Move(to);
        EXPECT_EQ(166.0, o->startPrice);
        // The three level tools are left out of the bar check only; their prices must move like
        // those of the other tools.
        const bool levels = c.type == 5 || c.type == 16 || c.type == 17;
        if (!levels) {
            EXPECT_EQ(15.0, o->startPos);
        }
        if (Clicks(c.type) >= 2) {
            EXPECT_EQ(246.0, o->endPrice);
        }
        if (c.type == kDrawChannel) {
            EXPECT_EQ(25.0, o->thirdPos);
            EXPECT_EQ(126.0, o->thirdPrice);
        }
        f.Clear();
        // The second click drops the object. The button was already released after the pick, so a
        // move runs from click to click and not while the button is held.
        f.Down(to);
        EXPECT_EQ(-1, f.tools->m_nMovingDraw);
        EXPECT_EQ(-1, f.tools->m_nSelectedDraw);
        EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));

        // The palette's eraser removes it where it now is.
        f.Paint();
        f.ArmErase();
        f.Clear();
        // The figure was shifted by the same offset as the mouse, so this point is still on it,
        // and the paint above has rebuilt its region there. One successful erase also uses up the
        // eraser.
        f.Down(to);
        EXPECT_EQ(0, f.tools->DrawGDI_GetCount());
        EXPECT_EQ(0, f.palette.m_bDrawArmed);
        EXPECT_EQ(0, f.palette.m_bDrawErase);
        EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));
    }
}

// An object of this type does enter the list, after two clicks like a segment, but it gets no
// region and so cannot be hit.
TEST(DrawTools, TypeEightDrawsNothingAndCannotBePicked) {
    PaneFixture f;
    f.Arm(kDrawNothing);
    f.Down(A);
    f.Move(B);
    f.Down(B);
    ASSERT_EQ(1, f.tools->DrawGDI_GetCount());
    testkit::DibSurface dib(600, 400);
    f.Paint(dib);
    EXPECT_EQ(nullptr, f.Object(0)->hRgn1);
    EXPECT_EQ(-1, f.tools->HitTestDrawObject({184, 160}));
    // The first pixel lies outside the plot and serves as the background; the second is where a
    // segment from A to B would run.
    EXPECT_EQ(dib.Pixel(5, 5), dib.Pixel(184, 160)) << "nothing drawn";
}

// The two marks are the library's own arrow icons: red pointing up, green pointing down, ringed in
// white while the mark is hovered or selected. (Two resource scripts once numbered their icon
// images alike, and the marks showed the menu check and the flat trend dash instead.)
TEST(DrawTools, MarksShowTheirArrowIcons) {
    constexpr COLORREF kRed = RGB(240, 40, 40), kGreen = RGB(40, 200, 60), kWhite = RGB(255, 255, 255);
    struct Case {
        int type;
        bool hovered;
        COLORREF colour;
        int tipY, tailY, aboveTipY;   // rows of the 16 x 16 icon: the tip, the shaft's end, beyond the tip
        const char* what;
    };
    const Case cases[] = {
        {kDrawUpMark, false, kRed, 1, 14, 0, "up mark"},
        {kDrawUpMark, true, kRed, 1, 14, 0, "up mark, hovered"},
        {kDrawDownMark, false, kGreen, 14, 1, 15, "down mark"},
        {kDrawDownMark, true, kGreen, 14, 1, 15, "down mark, hovered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneFixture f;
        testkit::DibSurface ground(600, 400), dib(600, 400);
        // Painted before the mark exists, so that transparent icon pixels can be compared with
        // exactly what the chart shows beneath them.
        f.Paint(ground);
        f.Arm(c.type);
        f.Down(A);
        ASSERT_EQ(1, f.tools->DrawGDI_GetCount());
        // Set directly, so the ring depends on the case alone and not on where the mouse was left.
        f.tools->m_nHoverDraw = c.hovered ? 0 : -1;
        f.Paint(dib);
        // The icon's top-left corner is the click.
        for (int x : {7, 8}) {
            EXPECT_EQ(c.colour, dib.Pixel(A.x + x, A.y + c.tipY)) << "tip, x " << x;
            EXPECT_EQ(ground.Pixel(A.x + x - 4, A.y + c.tipY), dib.Pixel(A.x + x - 4, A.y + c.tipY)) << "beside the tip";
        }
        for (int y = 7; y <= 13; ++y) {
            // The down arrow is the up arrow mirrored top to bottom, so row r becomes 15 - r. For
            // y 7 to 13 the up mark is checked on rows 8 to 14 and the down mark on rows 7 to 1.
            const int row = c.tipY == 1 ? y + 1 : 14 - y;
            EXPECT_EQ(c.colour, dib.Pixel(A.x + 6, A.y + row)) << "shaft, row " << row;
        }
        EXPECT_EQ(c.colour, dib.Pixel(A.x + 10, A.y + c.tailY)) << "the shaft's end";
        EXPECT_EQ(c.colour, dib.Pixel(A.x + 1, A.y + (c.tipY == 1 ? 7 : 8))) << "the head's widest row";
        EXPECT_EQ(c.hovered ? kWhite : ground.Pixel(A.x + 7, A.y + c.aboveTipY), dib.Pixel(A.x + 7, A.y + c.aboveTipY))
            << "beyond the tip: the white ring only when hovered";
        EXPECT_EQ(ground.Pixel(A.x, A.y), dib.Pixel(A.x, A.y)) << "the icon's corner is transparent";
    }
}

// Follows a segment through its two clicks and checks which messages reach the notify window at
// each stage.
TEST(DrawTools, OneClickToolsFinishWithTheirFirstClickAndTwoClickToolsWithTheSecond) {
    PaneFixture f;
    f.Arm(kDrawSegment);
    f.Down(A);
    EXPECT_EQ(1, f.tools->m_bDrawing);
    EXPECT_EQ(1, f.pane.placing);
    EXPECT_EQ(1, f.palette.m_bDrawArmed);
    EXPECT_EQ(1u, f.Posted(UWM_PANE_CLICK)) << "the first click is still a click on the chart";
    EXPECT_EQ(0u, f.Posted(UWM_DRAW_CHANGED));
    f.Move(B);
    // The object is in the list from the first click on, so its end can be read while the tool is
    // still being placed.
    EXPECT_EQ(30.0, f.Object(0)->endPos) << "the end follows the mouse";
    EXPECT_EQ(0u, f.Posted(UWM_PANE_MOUSEMOVE)) << "a followed move is not posted";
    f.Clear();
    f.Down(B);
    EXPECT_EQ(0, f.palette.m_bDrawArmed);
    EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));
    EXPECT_EQ(0u, f.Posted(UWM_PANE_CLICK)) << "the finishing click ends there";
}

// The channel has one more stage than the other tools: the second click fixes the end and switches
// to the third point, and the tool stays armed until the third click.
TEST(DrawTools, ChannelTakesItsThirdPointOnTheThirdClick) {
    PaneFixture f;
    f.Arm(kDrawChannel);
    f.Down(A);
    f.Move(B);
    f.Down(B);
    EXPECT_EQ(1, f.tools->m_bThirdPoint) << "the second click does not finish a channel";
    EXPECT_EQ(1, f.palette.m_bDrawArmed);
    EXPECT_EQ(0u, f.Posted(UWM_DRAW_CHANGED));
    f.Move(C);
    tagDrawGDI* o = f.Object(0);
    EXPECT_EQ(20.0, o->thirdPos) << "the third point follows the mouse";
    EXPECT_EQ(146.0, o->thirdPrice);
    // Nothing was cleared since the start, so this count covers both moves: the one that dragged
    // the end was swallowed and only the one for the third point came through.
    EXPECT_EQ(1u, f.Posted(UWM_PANE_MOUSEMOVE)) << "that move is posted";
    // The click is deliberately not where the last move was. Bar 22 and price 386 - 250 = 136 show
    // that the click's own position is stored, not the 20 and 146 left by the move.
    f.Down({BarX(22), 250});
    EXPECT_EQ(0, f.tools->m_bThirdPoint);
    EXPECT_EQ(0, f.palette.m_bDrawArmed);
    EXPECT_EQ(22.0, o->thirdPos);
    EXPECT_EQ(136.0, o->thirdPrice);
    EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));
}

TEST(DrawTools, HandlesAreGrabbedDraggedAndDropped) {
    struct Case {
        int type;
        POINT grab;     // inside a handle box
        int handle;
        const char* what;
    };
    // The first two points lie on the segment itself, since 3 pixels across go with 2 up or down.
    // They show that a handle wins over picking the whole figure when both are under the mouse.
    const Case cases[] = {
        {kDrawSegment, {A.x + 3, A.y - 2}, 1, "start: on the line near it"},
        {kDrawSegment, {B.x - 3, B.y + 2}, 2, "end"},
        {kDrawChannel, {C.x + 4, C.y + 4}, 3, "third point: box right and below it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneFixture f;
        Place(f, {c.type, A, B, C, {}, ""});
        f.Paint();
        EXPECT_EQ(c.handle, f.tools->HitTestDrawHandle(c.grab, 0));
        f.Move(c.grab);
        f.Down(c.grab);
        EXPECT_EQ(c.handle, f.tools->m_nDragHandle);
        EXPECT_EQ(0, f.tools->m_nSelectedDraw);
        EXPECT_EQ(-1, f.tools->m_nMovingDraw);
        const POINT to = {BarX(40), 100};
        // Down has already sent the button up, so the handle follows a mouse without a pressed
        // button until the next click drops it.
        f.Move(to);
        tagDrawGDI* o = f.Object(0);
        // Picks the point that belongs to the grabbed handle. It must land on bar 40 and price 386
        // - 100 = 286.
        const double pos = c.handle == 1 ? o->startPos : c.handle == 2 ? o->endPos : o->thirdPos;
        const double price = c.handle == 1 ? o->startPrice : c.handle == 2 ? o->endPrice : o->thirdPrice;
        EXPECT_EQ(40.0, pos);
        EXPECT_EQ(286.0, price);
        f.Clear();
        f.Down(to);
        EXPECT_EQ(-1, f.tools->m_nDragHandle);
        EXPECT_EQ(0, f.tools->m_bDrawing);
        EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));
    }
    // Boxes exclude their right and bottom edges; an index past the end has no handles.
    PaneFixture f;
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    EXPECT_EQ(-1, f.tools->HitTestDrawHandle({A.x + 5, A.y}, 0));
    EXPECT_EQ(-1, f.tools->HitTestDrawHandle({A.x, A.y + 5}, 0));
    EXPECT_EQ(1, f.tools->HitTestDrawHandle({A.x + 4, A.y + 4}, 0));
    // With one object in the list, index 1 is the first one past the end; a negative index must be
    // turned away as well.
    EXPECT_EQ(-1, f.tools->HitTestDrawHandle(A, 1));
    EXPECT_EQ(-1, f.tools->HitTestDrawHandle(A, -1));
}

// Moves the mouse once without and once with the left button after a handle was grabbed. Without
// it the start goes to bar 40 and nothing is posted; with it the start stays at bar 10 and the
// move is posted.
TEST(DrawTools, CloseLinePaneWithAButtonHeldNeitherDragsNorMovesObjects) {
    for (UINT flags : {0u, static_cast<UINT>(MK_LBUTTON)}) {
        PaneFixture f(kPaneKindCloseLine);
        Place(f, {kDrawSegment, A, B, {}, {}, ""});
        f.Paint();
        f.Down({A.x + 3, A.y - 2});   // grabs the start handle
        ASSERT_EQ(1, f.tools->m_nDragHandle);
        f.Clear();
        f.Move({BarX(40), 100}, flags);
        const bool held = flags != 0;
        EXPECT_EQ(held ? 10.0 : 40.0, f.Object(0)->startPos) << flags;
        EXPECT_EQ(held ? 1u : 0u, f.Posted(UWM_PANE_MOUSEMOVE)) << "the chart gets the drag instead";
    }
}

// The same key takes two ways: with a selection it deletes the object and posts a change, without
// one it is posted on as a key. OnPaneKey returns 0 in both cases.
TEST(DrawTools, DeleteKeyRemovesTheSelectionOrGoesToTheModule) {
    PaneFixture f;
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    f.Paint();
    EXPECT_EQ(0, f.pane.OnPaneKey(VK_DELETE));
    EXPECT_EQ(1, f.tools->DrawGDI_GetCount()) << "nothing selected: nothing removed";
    EXPECT_EQ(1u, f.Posted(UWM_PANE_KEY));
    // This click selects the object and also starts a whole move, so the deletion must reset both
    // indexes or the next mouse move would use one that no longer exists.
    f.Down({184, 160});
    ASSERT_EQ(0, f.tools->m_nSelectedDraw);
    f.Clear();
    EXPECT_EQ(0, f.pane.OnPaneKey(VK_DELETE)) << "the key is not consumed";
    EXPECT_EQ(0, f.tools->DrawGDI_GetCount());
    EXPECT_EQ(-1, f.tools->m_nSelectedDraw);
    EXPECT_EQ(-1, f.tools->m_nMovingDraw);
    EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));
    EXPECT_EQ(0u, f.Posted(UWM_PANE_KEY));
}

// A miss leaves the eraser armed, so the user can try again without going back to the palette.
TEST(DrawTools, ClickWithTheEraserOnNothingChangesNothing) {
    PaneFixture f;
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    f.Paint();
    f.ArmErase();
    f.Clear();
    f.Down({500, 350});
    EXPECT_EQ(1, f.tools->DrawGDI_GetCount());
    EXPECT_EQ(1, f.palette.m_bDrawErase);
    EXPECT_EQ(0u, f.Posted(UWM_DRAW_CHANGED));
}

TEST(DrawTools, CancelClearsTheEraseModeSoTheNextClickDrawsInsteadOfDeleting) {
    PaneFixture f;
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    f.Paint();
    f.ArmErase();
    f.tools->CancelDrawing();
    EXPECT_EQ(0, f.palette.m_bDrawErase);
    // The user picks the segment tool again and clicks on the existing segment.
    f.palette.m_bDrawArmed = 1;
    // The palette fields are set one by one because Arm would clear the erase flag itself and hide
    // one left behind by CancelDrawing.
    f.palette.m_nDrawType = kDrawSegment;
    f.Down({184, 160});
    EXPECT_EQ(2, f.tools->DrawGDI_GetCount()) << "a new segment began; nothing was deleted";
}

TEST(DrawTools, CancelEndsEveryInteraction) {
    PaneFixture f;
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    f.Paint();
    f.Down({184, 160});   // moving whole
    ASSERT_EQ(0, f.tools->m_nMovingDraw);
    // Cancelled through the pane here and through the tools further down, so both ways in are
    // covered.
    f.pane.CancelDrawing();
    EXPECT_EQ(-1, f.tools->m_nMovingDraw);
    EXPECT_EQ(-1, f.tools->m_nSelectedDraw);
    EXPECT_EQ(-1, f.tools->m_nDragHandle);
    EXPECT_EQ(0, f.tools->m_bDrawing);
    f.Arm(kDrawChannel);
    f.Down(A);
    // No move comes between the clicks: the second click alone is enough to reach the third-point
    // stage.
    f.Down(B);
    ASSERT_EQ(1, f.tools->m_bThirdPoint);
    f.tools->CancelDrawing();
    EXPECT_EQ(0, f.tools->m_bThirdPoint);
    EXPECT_EQ(0, f.palette.m_bDrawArmed);
}

TEST(DrawTools, RemovalDropsHoveredAndMovingIndexes) {
    PaneFixture f;
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    Place(f, {kDrawHorizontal, {BarX(5), 300}, {}, {}, {}, ""});
    f.Paint();
    f.Move({420, 300});   // hovers object 1
    ASSERT_EQ(1, f.tools->m_nHoverDraw);
    f.Down({420, 300});   // and moves it
    ASSERT_EQ(1, f.tools->m_nMovingDraw);
    // The chart module reloads its drawings meanwhile (a new file, a new instrument).
    f.tools->DrawGDI_RemoveAt(1);
    EXPECT_EQ(-1, f.tools->m_nHoverDraw);
    EXPECT_EQ(-1, f.tools->m_nMovingDraw);
    EXPECT_EQ(-1, f.tools->m_nSelectedDraw);
    // The next moves and clicks touch nothing that is gone.
    f.Move({430, 310});
    f.Down({430, 310});
    EXPECT_EQ(1, f.tools->DrawGDI_GetCount());
    // Object 0 must not have taken over the movement of the removed one.
    EXPECT_EQ(10.0, f.Object(0)->startPos);
    f.Paint();   // no handles drawn for a stale hovered index
}

// The click is not lost: it disarms the tool and still reaches the module as a click on the chart.
TEST(DrawTools, PaneWithoutDrawingsDisarmsTheToolAndPlacesNothing) {
    PaneFixture f;
    f.pane.drawingEnabled = 0;
    f.Arm(kDrawSegment);
    f.Down(A);
    EXPECT_EQ(0, f.tools->DrawGDI_GetCount());
    EXPECT_EQ(0, f.palette.m_bDrawArmed);
    EXPECT_EQ(1u, f.Posted(UWM_PANE_CLICK));
}

TEST(DrawTools, TheModuleClampsEachPointThroughTheValueQuery) {
    PaneFixture f;
    // The query carries the address of the bar position in wParam, and the handler changes the
    // value in place. Other messages return without setting handled.
    f.notify.onMessage = [](UINT msg, WPARAM wParam, LPARAM, bool* handled) -> LRESULT {
        if (msg != UWM_PANE_VALUE_QUERY) return 0;
        double* position = reinterpret_cast<double*>(wParam);
        if (*position > 25) *position = 25;   // the last bar of the data
        *handled = true;
        return 0;
    };
    Place(f, {kDrawSegment, A, B, {}, {}, ""});
    EXPECT_EQ(10.0, f.Object(0)->startPos);
    // The second click was on bar 30, beyond the limit of 25, while the start on bar 10 passed
    // unchanged.
    EXPECT_EQ(25.0, f.Object(0)->endPos);
}

TEST(DrawTools, ObjectsOfAnotherPeriodStayHiddenExceptOnMinutePanes) {
    for (int kind : {kPaneKindCandles, kPaneKindMinute}) {
        PaneFixture f(kind);
        Place(f, {kDrawHorizontal, A, {}, {}, {}, ""});
        // Changed after placing, so the object belongs to the earlier period and the pane to a new
        // one.
        f.pane.period = 5;   // the chart shows another period now
        testkit::DibSurface dib(600, 400);
        f.Paint(dib);
        const bool shown = dib.Pixel(420, A.y) == 0x00FF00;
        EXPECT_EQ(kind == kPaneKindMinute, shown) << kind;
        // Drawing and picking must agree: an object that is not shown must not answer the mouse
        // either.
        EXPECT_EQ(kind == kPaneKindMinute, f.tools->HitTestDrawObject({420, A.y}) == 0) << kind;
    }
}

TEST(DrawTools, ColourZeroPaintsYellowAndIsStoredBack) {
    PaneFixture f;
    tagDrawGDI o;
    o.type = kDrawHorizontal;
    o.startPos = o.endPos = 10;
    o.startPrice = o.endPrice = 186;
    f.tools->DrawGDI_Add(o);
    testkit::DibSurface dib(600, 400);
    f.Paint(dib);
    // As a COLORREF this value is full red and full green, which is yellow. The paint changes the
    // object itself and not just the pixels.
    EXPECT_EQ(0x00FFFFu, f.Object(0)->colour);
    EXPECT_EQ(0x00FFFFu, dib.Pixel(420, 200));
}

// The tool ends after the question whatever the answer is, and a change is posted even when
// nothing was placed.
TEST(DrawTools, TextIsAskedForAndAnEmptyOrCancelledAnswerPlacesNothing) {
    struct Case {
        const wchar_t* answer;
        bool confirm;
        int objects;
        const char* what;
    };
    const Case cases[] = {
        {L"支撑位", true, 1, "a text"},
        {L"", true, 0, "an empty text"},
        {L"支撑位", false, 0, "cancelled"},
        {L"abcdefghijklmnopqrstuvwxyz0123456789", true, 1, "a long text is cut to 31 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneFixture f;
        f.tools->answer = c.answer;
        f.tools->confirm = c.confirm;
        f.Arm(kDrawText);
        f.Down(A);
        EXPECT_EQ(1, f.tools->asked);
        EXPECT_EQ(c.objects, f.tools->DrawGDI_GetCount());
        EXPECT_EQ(0, f.palette.m_bDrawArmed);
        EXPECT_EQ(0, f.tools->m_bDrawing);
        EXPECT_EQ(1u, f.Posted(UWM_DRAW_CHANGED));
        EXPECT_EQ(0u, f.Posted(UWM_PANE_CLICK)) << "placing a text is not a click on the chart";
        if (c.objects) {
            // The last answer has 26 + 10 = 36 characters, and the scripted AskDrawText copies no
            // more than kDrawTextChars of them. Shorter answers pass through substr unchanged.
            const std::wstring expected = std::wstring(c.answer).substr(0, 31);
            EXPECT_EQ(expected, f.Object(0)->text);
        }
    }
}

TEST(DrawTools, LevelLabelsAndLines) {
    PaneFixture f;
    Place(f, {kDrawGoldenLevels, {BarX(10), 100}, {BarX(30), 200}, {}, {}, ""});
    testkit::DibSurface dib(600, 400);
    f.Paint(dib);
    // d = 100 downwards: dashed levels at 100 + 100 x level while above the plot bottom (386).
    for (int y : {100, 123, 138, 150, 161, 180, 200, 223, 238, 250, 261, 280, 300}) {
        bool any = false;
        // The whole row is searched because a dashed line has gaps, and one fixed pixel could fall
        // into one.
        for (int x = 61; x < 550 && !any; ++x) any = dib.Pixel(x, y) == 0x00FF00;
        EXPECT_TRUE(any) << "a level line at y " << y;
    }
    // The plot runs from x 60 to 550, and (60 + 550) / 2 = 305. The clicked bars do not decide
    // where these handles sit.
    EXPECT_EQ(305, f.Object(0)->ptStart.x) << "handles sit in the middle of the plot";
    EXPECT_EQ(305, f.Object(0)->ptEnd.x);
}

TEST(DrawTools, LevelLabelsOverAShortSpanDoNotStack) {
    // Spans of 20 and 40 pixels put the golden and eighth levels 2 to 5 pixels apart: every
    // line is still drawn, but the labels in the left column come as separate blocks, none
    // taller than one label (10 pixels), where they used to smear into one.
    struct Case { int type; int span; };
    // A negative span puts the end above the start, so levels running upwards are covered too.
    for (const Case c : {Case{kDrawGoldenLevels, 20}, Case{kDrawEighthLevels, 20}, Case{kDrawGoldenLevels, -40},
                         Case{kDrawEighthLevels, 40}}) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", span " << c.span);
        PaneFixture f;
        Place(f, {c.type, {BarX(10), 150}, {BarX(30), 150 + c.span}, {}, {}, ""});
        testkit::DibSurface dib(600, 400);
        f.Paint(dib);
        // Rows with text in the label column, leaving out the rows lines run on (levels, grid).
        const COLORREF back = dib.Pixel(300, 30);
        // Looks to the right of the label column, at 340 pixels of the row. More than 40 that
        // differ from the background make it a line, a limit low enough for dashed lines to count.
        auto lineRow = [&](int y) {
            int on = 0;
            for (int x = 200; x < 540; ++x) on += dib.Pixel(x, y) != back;
            return on > 40;
        };
        int run = 0, longest = 0, blocks = 0;
        for (int y = 20; y < 380; ++y) {
            bool text = false;
            for (int x = 61; x < 110 && !text; ++x) text = dib.Pixel(x, y) != back;
            if (text && !lineRow(y)) {
                if (run == 0) ++blocks;
                // The run is raised before the comparison, so the current row is included in the
                // longest block.
                longest = std::max(longest, ++run);
            } else if (!lineRow(y)) {
                // Only an empty row without a line ends a block. A row with a line leaves the run
                // as it is, so a label crossed by a line counts as one block and not as two.
                run = 0;
            }
        }
        EXPECT_LE(longest, 10);
        EXPECT_GE(blocks, 2) << "Base and at least one level keep their labels";
    }
}

TEST(DrawTools, AngleFanWithItsEndLeftOfTheStartDrawsNothing) {
    PaneFixture f;
    Place(f, {kDrawAngleFan, B, A, {}, {}, ""});   // end left of the start
    testkit::DibSurface dib(600, 400);
    f.Paint(dib);
    EXPECT_EQ(nullptr, f.Object(0)->hRgn1);
    // The point is halfway between the two clicks, where a segment would be hit; without a region
    // there is nothing to pick.
    f.Down({184, 160});
    EXPECT_EQ(-1, f.tools->m_nSelectedDraw) << "cannot be picked";
}

TEST(DrawTools, EqualIntervalsCloserThanHalfABarDrawNothing) {
    PaneFixture f;
    tagDrawGDI o;
    o.type = kDrawEqualIntervals;
    o.colour = 0x00FF00;
    // Start and end on the same bar give an interval of zero, from which repeated lines would
    // never advance. The prices differ, so only the horizontal distance can be the reason for
    // drawing nothing.
    o.startPos = o.endPos = 10;   // two pixels apart at most once placed on the same bar
    o.startPrice = 186;
    o.endPrice = 100;
    f.tools->DrawGDI_Add(o);
    testkit::DibSurface dib(600, 400);
    f.Paint(dib);
    EXPECT_EQ(nullptr, f.Object(0)->hRgn1);
    EXPECT_NE(0x00FF00u, dib.Pixel(BarX(10), 300));
}

// Converting a double that does not fit into an int is undefined in C++, so such points must be
// limited before they become pixels. Both coordinates end at the negative limit, as the bar is far
// to the left and the price far above.
TEST(DrawTools, FarPositionsAndPricesStayDrawable) {
    PaneFixture f;
    tagDrawGDI o;
    o.type = kDrawSegment;
    o.colour = 0x00FF00;
    o.startPos = -1e300;
    o.startPrice = 1e300;
    o.endPos = 30;
    o.endPrice = 266;
    f.tools->DrawGDI_Add(o);
    o.type = kDrawTimeZones;
    o.startPos = -1e18;
    // No check follows for this one; it only has to get through the paint.
    f.tools->DrawGDI_Add(o);
    f.Paint();
    EXPECT_EQ(-quordrawgeo::kPixelLimit, f.Object(0)->ptStart.x);
    EXPECT_EQ(-quordrawgeo::kPixelLimit, f.Object(0)->ptStart.y);
    EXPECT_EQ(B.x, f.Object(0)->ptEnd.x);
}

// Two objects holding one region handle would be a fault: deleting either would leave the other
// with a dead handle. A copy therefore takes the points and leaves the regions empty until its own
// paint.
TEST(DrawTools, CopiesNeverShareRegions) {
    PaneFixture f;
    Place(f, {kDrawChannel, A, B, C, {}, ""});
    f.Paint();
    // The list holds pointers, so this one stays good when another object is added and removed
    // behind it.
    tagDrawGDI* o = f.Object(0);
    ASSERT_TRUE(o->hRgn1 && o->hRgn2);
    tagDrawGDI copy = *o;
    EXPECT_EQ(nullptr, copy.hRgn1);
    EXPECT_EQ(nullptr, copy.hRgn2);
    EXPECT_EQ(o->thirdPos, copy.thirdPos);
    // The list keeps its own copy; the saved copy of a move carries none.
    const int index = f.tools->DrawGDI_Add(*o);
    EXPECT_EQ(nullptr, f.Object(index)->hRgn1);
    f.Down({184, 160});
    EXPECT_EQ(nullptr, f.tools->m_MovingCopy.hRgn1);
    // Deleting the copies leaves the original's regions usable.
    f.tools->DrawGDI_RemoveAt(index);
    RECT box;
    // GetRgnBox returns neither of these two values for a deleted handle or an empty region.
    EXPECT_EQ(SIMPLEREGION == ::GetRgnBox(o->hRgn1, &box) || COMPLEXREGION == ::GetRgnBox(o->hRgn1, &box), true);
}

TEST(DrawGDIList, AddRemoveAtAndRemoveAll) {
    PaneFixture f;
    tagDrawGDI o;
    for (int i = 0; i < 3; ++i) {
        o.type = kDrawSegment + i;
        EXPECT_EQ(i, f.tools->DrawGDI_Add(o));
    }
    f.tools->DrawGDI_RemoveAt(3);    // = size: nothing
    f.tools->DrawGDI_RemoveAt(99);
    f.tools->DrawGDI_RemoveAt(-1);
    EXPECT_EQ(3, f.tools->DrawGDI_GetCount());
    f.tools->DrawGDI_RemoveAt(1);
    ASSERT_EQ(2, f.tools->DrawGDI_GetCount());
    EXPECT_EQ(kDrawArrowSegment, f.Object(1)->type) << "later ones move down";
    // A null element is skipped by every operation.
    f.tools->m_DrawGDIArray.Add(nullptr);
    f.Paint();
    EXPECT_EQ(-1, f.tools->HitTestDrawObject({1, 1}));
    f.tools->DrawGDI_RemoveAll();
    EXPECT_EQ(0, f.tools->DrawGDI_GetCount());
}

// The price is interpolated between the two points by their pixel x. With 10 at x 100 and 20 at x
// 200, x 150 gives 15, x 250 gives 25 and x 80 gives 8. Where the type does not reach x, the
// answer is 0.
TEST(LinePrices, GetDrawLinePriceTable) {
    PaneFixture f;   // plot x 60..550
    struct Case {
        int type;
        POINT s, e;
        double sp, ep, x, expected;
        const char* what;
    };
    const Case cases[] = {
        {1, {100, 200}, {200, 100}, 10, 20, 150, 15, "segment: middle"},
        {1, {100, 200}, {200, 100}, 10, 20, 250, 0, "segment: beyond the end"},
        {3, {100, 200}, {200, 100}, 10, 20, 100, 10, "arrow segment: at the start"},
        {2, {100, 200}, {200, 100}, 10, 20, 250, 25, "line: beyond the end"},
        {2, {100, 200}, {200, 100}, 10, 20, 80, 8, "line: before the start"},
        {4, {100, 200}, {200, 100}, 10, 20, 80, 0, "ray: before its start"},
        {4, {100, 200}, {200, 100}, 10, 20, 250, 25, "ray: beyond the end"},
        {1, {100, 200}, {100, 100}, 10, 20, 100, 10, "vertical: the start price at its x"},
        {1, {100, 200}, {100, 100}, 10, 20, 101, 0, "vertical: 0 elsewhere"},
        {1, {100, 200}, {200, 200}, 10, 10, 150, 10, "level: the start price"},
        {1, {100, 200}, {200, 100}, 10, 10, 150, 0, "equal prices at different heights"},
        {9, {100, 200}, {200, 100}, 10, 20, 150, 0, "not a line type"},
    };
    for (const Case& c : cases) {
        tagDrawGDI o;
        o.type = c.type;
        o.ptStart = c.s;
        o.ptEnd = c.e;
        o.startPrice = c.sp;
        o.endPrice = c.ep;
        // Starts at -1 so that an expected 0 proves the value was written and not just left alone.
        double price = -1;
        f.tools->GetDrawLinePrice(c.x, &o, &price);
        EXPECT_DOUBLE_EQ(c.expected, price) << c.what;
    }
    double price = -1;
    f.tools->GetDrawLinePrice(100, nullptr, &price);
    EXPECT_EQ(0, price);
}

// The line climbs 10 price units over 100 pixels, so the parallel, 50 pixels lower, is 5 units
// cheaper. At x 150 that makes 15 on the line and 10 on the parallel.
TEST(LinePrices, ChannelPricesAreTheLineAndItsParallelLargerFirst) {
    PaneFixture f;
    tagDrawGDI o;
    o.type = kDrawChannel;
    o.ptStart = {100, 200};
    o.ptEnd = {200, 100};
    o.ptThird = {200, 150};   // 50 pixels lower
    o.startPos = 6;
    o.endPos = 22;
    o.thirdPos = 22;
    o.startPrice = 10;
    o.endPrice = 20;
    o.thirdPrice = 15;
    double upper = -1, lower = -1;
    f.tools->GetChannelPrices(150, &o, &upper, &lower);
    EXPECT_DOUBLE_EQ(15, upper);
    EXPECT_DOUBLE_EQ(10, lower);
    // The variables still hold 15 and 10 from the call above, so the zeros show that both are
    // written for a type that is not a channel.
    o.type = kDrawSegment;
    f.tools->GetChannelPrices(150, &o, &upper, &lower);
    EXPECT_EQ(0, upper);
    EXPECT_EQ(0, lower);
}

}  // namespace
