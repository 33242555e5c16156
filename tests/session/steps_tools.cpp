#include "steps_tools.h"

namespace {

// A press at `from`, one move to `to` and the release there, in the client coordinates `hwnd`
// has when the press arrives: the skin moves and sizes its windows from the pointer's travel.
void PostDrag(HWND hwnd, POINT from, POINT to) {
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(from.x, from.y));
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    ::PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

RECT WindowRect(HWND hwnd) {
    RECT r = {};
    ::GetWindowRect(hwnd, &r);
    return r;
}

bool FrameAt(Session& s, const RECT& want) {
    return testkit::PumpUntil([&] {
        const RECT now = WindowRect(s.frame);
        return ::EqualRect(&now, &want) != FALSE;
    }, kLong);
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The frame dragged by its title by (dx, dy), then made (dw, dh) larger at its size grip.
void MoveAndSizeFrame(Session& s, int dx, int dy, int dw, int dh) {
    RECT title, grip;
    const RECT start = WindowRect(s.frame);
    ASSERT_TRUE(ControlRect(L"mainframe", L"static_mainframe_title", ClientSize(s.frame), &title));
    const POINT at = Centre(title);
    PostDrag(s.frame, at, POINT{at.x + dx, at.y + dy});
    RECT moved = start;
    ::OffsetRect(&moved, dx, dy);
    ASSERT_TRUE(FrameAt(s, moved)) << "the frame is not where its title was dragged: " << Text(WindowRect(s.frame));
    ASSERT_TRUE(ControlRect(L"mainframe", L"sizegrip_mainframe", ClientSize(s.frame), &grip));
    const POINT corner = Centre(grip);
    PostDrag(s.frame, corner, POINT{corner.x + dw, corner.y + dh});
    RECT sized = moved;
    sized.right += dw;
    sized.bottom += dh;
    ASSERT_TRUE(FrameAt(s, sized)) << "the frame did not take the size its grip was dragged to: "
                                   << Text(WindowRect(s.frame));
}

// The window's state changes before its rectangle does: the frame counts as maximised or
// restored once it is in that state and its rectangle has stayed put for a moment.
void ClickMaxRestore(Session& s, bool maximized) {
    ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"chk_mainframe_sysbtns_max_restore"));
    RECT last = {};
    DWORD since = ::GetTickCount();
    ASSERT_TRUE(testkit::PumpUntil([&] {
        const RECT now = WindowRect(s.frame);
        if ((::IsZoomed(s.frame) != FALSE) != maximized || !::EqualRect(&now, &last)) {
            last = now;
            since = ::GetTickCount();
            return false;
        }
        return ::GetTickCount() - since > 300;
    }, kLong)) << (maximized ? "not maximised" : "not restored");
}

const int kMoveX = 30, kMoveY = 40, kShrinkX = -200, kShrinkY = -150;

}  // namespace

void MoveFrameBeforeRestart(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_FALSE(::IsZoomed(s.frame));
    s.frameAtFirst = WindowRect(s.frame);
    MoveAndSizeFrame(s, kMoveX, kMoveY, kShrinkX, kShrinkY);
    s.frameMoved = WindowRect(s.frame);
    ClickMaxRestore(s, true);
}

void LayoutCameBack(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    EXPECT_TRUE(::IsZoomed(s.frame)) << "the frame was maximised when the program was left";
    ClickMaxRestore(s, false);
    const RECT now = WindowRect(s.frame);
    EXPECT_TRUE(::EqualRect(&now, &s.frameMoved)) << "restored to " << Text(now) << ", left at " << Text(s.frameMoved);
    // Back to the layout the later steps know.
    MoveAndSizeFrame(s, -kMoveX, -kMoveY, -kShrinkX, -kShrinkY);
    const RECT first = WindowRect(s.frame);
    EXPECT_TRUE(::EqualRect(&first, &s.frameAtFirst)) << Text(first);
}
