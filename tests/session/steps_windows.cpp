// The windows the frame opens beside itself: a page tab dragged out into a window of its own
// and put back with that window's 返回 button, and the capture tool started from the frame's
// title. Both are top-level windows, found among the visible windows of their process and
// worked with posted mouse and keys like the frame.
#include "steps_tools.h"
#include "steps_charts.h"
#include "steps_install.h"

#include "dib_view.h"

namespace {

const wchar_t kCaptureClass[] = L"SCREENCAPTURE";    // the capture tool's full-screen window
constexpr int kCaptureSaveButton = 161;             // its 保存 button, made under a dragged area

// Buttons that follow the real pointer while held (the capture tool's) take a click only where
// the pointer is; so the pointer goes there first, as a user's would.
void PointAndClick(HWND w, POINT p) {
    POINT screen = p;
    ::ClientToScreen(w, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(w, WM_MOUSEMOVE, 0, At(p));
    ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    ::PostMessageW(w, WM_LBUTTONUP, 0, At(p));
}

POINT ToClient(HWND w, POINT screen) {
    ::ScreenToClient(w, &screen);
    return screen;
}

POINT ToScreen(HWND w, POINT client) {
    ::ClientToScreen(w, &client);
    return client;
}

std::wstring ClassOf(HWND w) {
    wchar_t name[64] = {};
    ::GetClassNameW(w, name, 64);
    return name;
}

// The visible top-level windows of a process now.
std::set<HWND> TopLevels(DWORD pid) {
    std::set<HWND> shown;
    FindTopLevel(pid, [&](HWND w) {
        shown.insert(w);
        return false;
    });
    return shown;
}

// The real pointer goes back where it was when a step is over. The steps after these ones post
// their clicks with the pointer where the session left it; one left over a window that is gone
// (the save dialog's OK button) made a posted click on the frame's close prompt go unanswered.
struct PointerKept {
    POINT was = {};
    PointerKept() { ::GetCursorPos(&was); }
    ~PointerKept() { ::SetCursorPos(was.x, was.y); }
};

// The part of a window's client area that is on the screen (a window may reach past its edge).
RECT OnScreen(HWND w) {
    RECT client = {}, screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, part = {};
    ::GetClientRect(w, &client);
    ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&screen), 2);
    ::IntersectRect(&part, &client, &screen);
    return part;
}

// Every part of a page that shows (its chart, list or quote panel: the larger children) has
// something drawn in it, not only the page's own background.
bool PartsDrawn(HWND page) {
    int parts = 0;
    for (HWND w = ::GetWindow(page, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        const RECT r = OnScreen(w);
        if (!::IsWindowVisible(w) || r.right - r.left < 100 || r.bottom - r.top < 60) continue;
        if (Plain(Look(w, r))) return false;
        ++parts;
    }
    return parts > 0;
}

// The shown market-data page of the frame other than the main view.
HWND ShownPage(HWND frame) {
    return Descendant(frame, [](HWND w) {
        return Title(w) == kPageViewName && ::GetDlgCtrlID(w) >= 1000 && ::IsWindowVisible(w);
    });
}

// A page tab pressed at `press` (frame client coordinates) and moved along the bar further than a
// click would, so that the drag window takes over the mouse; null when it does not show.
HWND StartTabDrag(Session& s, POINT press) {
    const std::set<HWND> before = TopLevels(s.pid);
    ::PostMessageW(s.frame, WM_MOUSEMOVE, 0, At(press));
    ::PostMessageW(s.frame, WM_LBUTTONDOWN, MK_LBUTTON, At(press));
    ::PostMessageW(s.frame, WM_MOUSEMOVE, MK_LBUTTON, At(POINT{press.x, press.y + 12}));
    HWND drag = nullptr;
    testkit::PumpUntil([&] {
        drag = FindTopLevel(s.pid, [&](HWND w) {
            return !before.count(w) && (::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        });
        return drag != nullptr;
    }, kLong);
    return drag;
}

// Moves the drag window's pointer to `drop` (screen) until the window has arrived with its top
// left at `corner`, then releases it there. The move is posted again until it has arrived: the
// pointer the system reports may have placed the window already, and a point in its coordinates
// is only right while it stays put. False when it never arrives.
bool DropDragAt(HWND drag, POINT drop, POINT corner) {
    ::SetCursorPos(drop.x, drop.y);
    DWORD posted = 0;
    RECT at = {};
    const bool arrived = testkit::PumpUntil([&] {
        ::GetWindowRect(drag, &at);
        if (at.left == corner.x && at.top == corner.y) return true;
        if (::GetTickCount() - posted > 250) {
            ::PostMessageW(drag, WM_MOUSEMOVE, MK_LBUTTON, At(ToClient(drag, drop)));
            posted = ::GetTickCount();
        }
        return false;
    }, kLong);
    if (!arrived) {
        std::printf("the drag window is at %s, not at %ld,%ld\n", Text(at).c_str(), corner.x, corner.y);
        return false;
    }
    ::PostMessageW(drag, WM_LBUTTONUP, 0, At(ToClient(drag, drop)));
    return true;
}

// The tab bar and its first page tab (frame client coordinates): the newest page's tab goes where
// the bar's hidden template would show, directly under the fixed tab. It is pressed above its
// close button, which sits at the tab's foot, and dropped (screen coordinates) just beside the
// bar, off it, so that the page's window (as large as the drag window) fits on the screen; the
// real pointer waits there, so whatever the system makes of it agrees with the posted moves. The
// frame is brought to the front first.
struct FirstTab {
    RECT bar = {}, tab = {};
    POINT press = {}, drop = {};
};

bool PlaceFirstTab(Session& s, FirstTab* t) {
    ::SetForegroundWindow(s.frame);
    const SIZE size = ClientSize(s.frame);
    if (!ControlRect(L"mainframe", L"layout_mainframe_left_tabbtns", size, &t->bar) ||
        !ControlRectAt(L"mainframe", L"radio_mainframe_left_tabbtns_template_", size,
                       {L"radio_mainframe_left_tabbtns_template_"}, {}, &t->tab))
        return false;
    t->press = {(t->tab.left + t->tab.right) / 2, t->tab.top + (t->tab.bottom - t->tab.top) / 3};
    t->drop = {ToScreen(s.frame, POINT{t->bar.right, 0}).x + 30, ToScreen(s.frame, t->press).y};
    return true;
}

// The first tab dragged off the bar and dropped beside it: the window that then holds `page`, or
// null; `drag` receives the drag window.
HWND DetachFirstTab(Session& s, const FirstTab& t, HWND page, HWND* drag) {
    const std::set<HWND> before = TopLevels(s.pid);
    *drag = StartTabDrag(s, t.press);
    if (!*drag) return nullptr;
    const POINT held = ToScreen(s.frame, t.press), corner = ToScreen(s.frame, POINT{t.tab.left, t.tab.top});
    if (!DropDragAt(*drag, t.drop, POINT{t.drop.x - (held.x - corner.x), t.drop.y - (held.y - corner.y)})) return nullptr;
    HWND window = nullptr;
    testkit::PumpUntil([&] {
        window = FindTopLevel(s.pid, [&](HWND w) { return w != *drag && !before.count(w) && ::IsChild(w, page); });
        return window != nullptr;
    }, kLong);
    return window;
}

}  // namespace

void PageDraggedOutAndBack(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    PointerKept pointer;
    FirstTab t;
    ASSERT_TRUE(PlaceFirstTab(s, &t));
    const RECT bar = t.bar;
    const POINT press = t.press, drop = t.drop;
    // The user shows the tab's page first; the bar then looks the way it should again once the
    // page is back.
    PointAndClick(s.frame, press);
    ::SetCursorPos(drop.x, drop.y);
    ::PostMessageW(s.frame, WM_MOUSEMOVE, 0, At(ToClient(s.frame, drop)));
    HWND page = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (page = ShownPage(s.frame)) != nullptr; }, kLong))
        << "the first page tab shows no market-data page";
    const int pageId = ::GetDlgCtrlID(page);
    HWND host = ::GetParent(page);
    const std::vector<COLORREF> barWithTab = Settled(s.frame, bar);

    // Dragged off the bar and dropped: a window of its own holds the page, and the bar has lost
    // its tab.
    HWND drag = nullptr;
    HWND window = DetachFirstTab(s, t, page, &drag);
    ASSERT_NE(nullptr, window) << "the dropped tab's page has no window of its own";
    EXPECT_FALSE(::IsWindowVisible(drag)) << "the drag window stays after the drop";
    EXPECT_EQ(L"corvaneWnd", ClassOf(window));
    EXPECT_FALSE(Title(window).empty()) << "the window does not carry the page's title";
    EXPECT_FALSE(::IsChild(s.frame, page));
    EXPECT_TRUE(::IsWindowVisible(page));
    RECT pageRect = {};
    ::GetWindowRect(page, &pageRect);
    EXPECT_TRUE(testkit::PumpUntil([&] { return PartsDrawn(page); }, kLong))
        << "the window shows no page at " << Text(pageRect);
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(s.frame, bar) != barWithTab; }, kLong))
        << "the tab is still on the bar";

    // Its 返回 button, on the caption row (the window hides the tab copy the drag window showed).
    RECT back;
    ASSERT_TRUE(ControlRectAt(L"drag_wnd", L"btn_drag_wnd_return", ClientSize(window), {}, {L"radio_drag_wnd"}, &back));
    EXPECT_TRUE(testkit::PumpUntil([&] { return !Plain(Look(window, back)); }, kLong)) << "no 返回 button shows";
    Snap(L"03l_page_window");
    ::SetForegroundWindow(window);
    PointAndClick(window, Centre(back));
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(window); }, kLong))
        << (::IsWindowVisible(window) ? "返回 leaves the window" : "the page's window is hidden, not closed");
    EXPECT_EQ(host, ::GetParent(page)) << "the page is not back in the frame";
    EXPECT_EQ(pageId, ::GetDlgCtrlID(page));
    EXPECT_TRUE(testkit::PumpUntil([&] { return ShownPage(s.frame) == page; }, kLong)) << "the frame does not show it";
    ::SetForegroundWindow(s.frame);
    ::SetCursorPos(drop.x, drop.y);
    ::PostMessageW(s.frame, WM_MOUSEMOVE, 0, At(ToClient(s.frame, drop)));
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(s.frame, bar) == barWithTab; }, kLong))
        << "the bar does not show the tab as it was";
    EXPECT_TRUE(testkit::PumpUntil([&] { return PartsDrawn(page); }, kLong)) << "the page is blank in the frame";
    Snap(L"03l_page_back");
}

namespace {

// The minute or K-line chart shown below `parent`, or null.
HWND ShownChartIn(HWND parent) {
    return Descendant(parent, [](HWND w) {
        return (Title(w) == L"history" || Title(w) == L"minute") && ::IsWindowVisible(w) && !Panes(w).empty();
    });
}

// A chart pane of the frame's page on show, to type into.
HWND ShownChart(Session& s) {
    HWND chart = ShownChartIn(s.frame);
    return chart ? Panes(chart).front() : nullptr;
}

// A stock the keyboard wizard finds first by its code: of Shanghai, whose codes no index shares.
std::string ShanghaiStock(Session& s) {
    const quotesim::Universe& u = s.server.universe();
    for (uint32_t at : u.Market(0)) {
        const quotesim::Instrument& in = u.at(at);
        if (in.type == quotesim::kTypeStock && !in.flag23 && in.code[0] == '6') return quotesim::InstrumentKey(in.market, in.code);
    }
    return "";
}

bool Answers(HWND w) {
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 30000, &answer) != 0;
}

// The pointer off the tab bar, where it hovers over nothing the bar draws.
void PointerOffBar(Session& s, const FirstTab& t) {
    ::SetCursorPos(t.drop.x, t.drop.y);
    ::PostMessageW(s.frame, WM_MOUSEMOVE, 0, At(ToClient(s.frame, t.drop)));
}

}  // namespace

void DetachedPageMaximisedClosedAndTabMoved(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    PointerKept pointer;
    FirstTab t;
    ASSERT_TRUE(PlaceFirstTab(s, &t));
    HWND page = ShownPage(s.frame);
    ASSERT_NE(nullptr, page) << "the first tab's page does not show";
    const int pageId = ::GetDlgCtrlID(page);
    HWND drag = nullptr;
    HWND window = DetachFirstTab(s, t, page, &drag);
    ASSERT_NE(nullptr, window) << "the page does not go into a window of its own";
    ASSERT_TRUE(testkit::PumpUntil([&] { return PartsDrawn(page); }, kLong)) << "the window shows no page";

    // Maximised with its caption button: the window covers the work area and the page fills it;
    // the same button gives back the window's rectangle.
    const RECT restored = WindowRect(window), pageBefore = WindowRect(page);
    RECT work = {};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    auto maxRestore = [&] {
        RECT button;
        if (!ControlRectAt(L"drag_wnd", L"chk_drag_wnd_max_restore", ClientSize(window), {}, {L"radio_drag_wnd"}, &button))
            return false;
        ::SetForegroundWindow(window);
        PointAndClick(window, Centre(button));
        return true;
    };
    ASSERT_TRUE(maxRestore());
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const RECT r = WindowRect(window);
        RECT covered = {};
        return ::IsZoomed(window) && ::IntersectRect(&covered, &r, &work) && ::EqualRect(&covered, &work);
    }, kLong)) << "not maximised: " << Text(WindowRect(window)) << ", the work area " << Text(work);
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const RECT p = WindowRect(page);
        HWND chart = ShownChartIn(page);
        return p.right - p.left > pageBefore.right - pageBefore.left && p.bottom - p.top > pageBefore.bottom - pageBefore.top + 100 &&
               chart && !Plain(Look(chart, OnScreen(chart)));
    }, kLong)) << "the page does not fill the maximised window: " << Text(WindowRect(page));
    Snap(L"03l2_page_window_maximised");
    ASSERT_TRUE(maxRestore());
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const RECT r = WindowRect(window);
        return !::IsZoomed(window) && ::EqualRect(&r, &restored);
    }, kLong)) << "restored to " << Text(WindowRect(window)) << ", not " << Text(restored);
    EXPECT_TRUE(testkit::PumpUntil([&] { return PartsDrawn(page); }, kLong)) << "the restored window shows no page";

    // Alt+F4: the window closes and its page with it; the frame goes on.
    ::SetForegroundWindow(window);
    ::PostMessageW(window, WM_SYSKEYDOWN, VK_F4, 0x20000001);   // with Alt held
    ::PostMessageW(window, WM_SYSKEYUP, VK_F4, 0xE0000001);
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(window); }, kLong)) << "Alt+F4 leaves the page's window";
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(page) && PageView(s.frame, pageId) == nullptr; }, kLong))
        << "the page outlives its window";
    ASSERT_TRUE(Answers(s.frame)) << "the frame does not answer after Alt+F4";

    // A choice in the keyboard wizard: its page shows the stock, in the frame.
    ::SetForegroundWindow(s.frame);
    const std::string stock = ShanghaiStock(s);
    ASSERT_FALSE(stock.empty());
    HWND chart = ShownChart(s);
    ASSERT_NE(nullptr, chart) << "no chart on the frame after the page closed";
    HWND wizardPage = OpenByCode(s, chart, stock);
    ASSERT_NE(nullptr, wizardPage) << "the keyboard wizard does not open " << stock << " after Alt+F4";
    EXPECT_TRUE(::IsChild(s.frame, wizardPage) && ::IsWindowVisible(wizardPage));
    EXPECT_TRUE(testkit::PumpUntil([&] { return PartsDrawn(wizardPage); }, kLong)) << "the wizard's page is blank";
    EXPECT_TRUE(Answers(s.frame));

    // The first tab (the wizard's page, on show) dragged down the bar onto the second: they change
    // places, each tab looking as it did, and each shows its own page when clicked.
    RECT second = t.tab;
    ::OffsetRect(&second, 0, t.tab.bottom - t.tab.top);
    PointerOffBar(s, t);
    const std::vector<COLORREF> firstBefore = Settled(s.frame, t.tab), secondBefore = Settled(s.frame, second);
    ASSERT_FALSE(Plain(secondBefore)) << "no second page tab";
    HWND other = nullptr;
    for (int id = kWizardPage + 1; id < kWizardPage + 50 && !other; ++id)
        if (HWND p = PageView(s.frame, id); p && id != ::GetDlgCtrlID(wizardPage)) other = p;
    ASSERT_NE(nullptr, other) << "no other market page";
    drag = StartTabDrag(s, t.press);
    ASSERT_NE(nullptr, drag) << "dragging the tab shows no drag window";
    const POINT onto = ToScreen(s.frame, POINT{t.press.x, t.press.y + (second.top - t.tab.top)});
    const POINT along = {ToScreen(s.frame, POINT{t.bar.left, 0}).x + 3, onto.y - (t.press.y - t.tab.top)};
    ASSERT_TRUE(DropDragAt(drag, onto, along)) << "the drag window does not follow along the bar";
    PointerOffBar(s, t);
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(s.frame, t.tab) == secondBefore && Look(s.frame, second) == firstBefore; }, kLong))
        << "the tabs did not change places";
    EXPECT_TRUE(ShownPage(s.frame) == wizardPage) << "the move changed the page on show";
    Snap(L"03l2_tab_moved");
    PointAndClick(s.frame, t.press);
    EXPECT_TRUE(testkit::PumpUntil([&] { return ShownPage(s.frame) == other; }, kLong)) << "the first tab does not show the other page";
    PointAndClick(s.frame, POINT{t.press.x, t.press.y + (second.top - t.tab.top)});
    EXPECT_TRUE(testkit::PumpUntil([&] { return ShownPage(s.frame) == wizardPage; }, kLong))
        << "the second tab does not show the wizard's page";
    PointerOffBar(s, t);
}

namespace {

// The capture tool started from 截图 in the frame's title. A step that stops half-way must not
// leave the tool over the whole screen for the next: it ends with the step.
struct CaptureTool : Handle {
    HWND window = nullptr;
    DWORD pid = 0;
    ~CaptureTool() {
        if (h && ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT) ::TerminateProcess(h, 1);
    }
};

void StartCapture(Session& s, CaptureTool* tool) {
    ::SetForegroundWindow(s.frame);
    ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"btn_mainframe_title_top_tabbtns_environment_page_options"));
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return (tool->window = FindTopLevel(0, [](HWND w) { return ClassOf(w) == kCaptureClass; })) != nullptr;
    }, kLong)) << "截图 starts no capture";
    ::GetWindowThreadProcessId(tool->window, &tool->pid);
    EXPECT_NE(s.pid, tool->pid) << "the capture tool is a program of its own";
    tool->h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, tool->pid);
    ASSERT_NE(nullptr, tool->h);
    RECT cover = {};
    ::GetWindowRect(tool->window, &cover);
    EXPECT_EQ(0, cover.left);
    EXPECT_EQ(0, cover.top);
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), cover.right);
    EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), cover.bottom);
}

// An area of the screen (grey on the copy until it is dragged) dragged on the capture: the
// buttons come up under it.
void DragArea(const CaptureTool& tool, const RECT& area) {
    auto grey = [&] {
        for (COLORREF c : Look(tool.window, area))
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) return false;
        return true;
    };
    EXPECT_TRUE(testkit::PumpUntil(grey, kLong)) << "the screen is not shown grey";
    const POINT from = ToClient(tool.window, POINT{area.left, area.top});
    const POINT to = ToClient(tool.window, POINT{area.right, area.bottom});
    ::SetCursorPos(area.right, area.bottom);
    ::PostMessageW(tool.window, WM_MOUSEMOVE, 0, At(from));
    ::PostMessageW(tool.window, WM_LBUTTONDOWN, MK_LBUTTON, At(from));
    ::PostMessageW(tool.window, WM_MOUSEMOVE, MK_LBUTTON, At(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    ::PostMessageW(tool.window, WM_LBUTTONUP, 0, At(to));
    HWND save = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        save = ::GetDlgItem(tool.window, kCaptureSaveButton);
        return save && ::IsWindowVisible(save);
    }, kLong)) << "no buttons under the dragged area";
}

// 保存 pressed, and `name` typed into the name box of the save dialog it brings up.
HWND SaveDialogWithName(const CaptureTool& tool, const std::wstring& name) {
    HWND save = ::GetDlgItem(tool.window, kCaptureSaveButton);
    RECT button = {};
    ::GetClientRect(save, &button);
    PointAndClick(save, Centre(button));
    HWND dialog = nullptr;
    EXPECT_TRUE(testkit::PumpUntil([&] {
        return (dialog = FindTopLevel(tool.pid, [](HWND w) { return ClassOf(w) == L"#32770"; })) != nullptr;
    }, kLong)) << "保存 asks for no file name";
    HWND edit = dialog ? testkit::FindDescendant(dialog, L"Edit") : nullptr;
    EXPECT_NE(nullptr, edit);
    if (!edit) return nullptr;
    for (wchar_t c : name) ::PostMessageW(edit, WM_CHAR, c, 1);
    EXPECT_TRUE(testkit::PumpUntil([&] {
        wchar_t typed[MAX_PATH] = {};
        DWORD_PTR copied = 0;
        ::SendMessageTimeoutW(edit, WM_GETTEXT, MAX_PATH, (LPARAM)typed, SMTO_ABORTIFHUNG, 5000, &copied);
        return name == typed;
    }, kLong)) << "the name box does not take the typed name";
    return dialog;
}

void ClickDialogButton(HWND dialog, int id) {
    HWND button = ::GetDlgItem(dialog, id);
    ASSERT_NE(nullptr, button);
    RECT r = {};
    ::GetClientRect(button, &r);
    PointAndClick(button, Centre(r));
}

// The tool has ended by itself, with exit code 0, and left no window.
void CaptureEnded(const CaptureTool& tool, const char* after) {
    ASSERT_TRUE(Ended(tool.h)) << "the capture tool stays after " << after;
    DWORD code = 99;
    ::GetExitCodeProcess(tool.h, &code);
    EXPECT_EQ(0u, code) << after;
    EXPECT_EQ(nullptr, FindTopLevel(tool.pid, [](HWND) { return true; })) << "a window stays after " << after;
}

// The frame is in front again and answers.
void FrameAnswersAgain(Session& s) {
    ::SetForegroundWindow(s.frame);
    EXPECT_TRUE(Answers(s.frame));
    EXPECT_TRUE(::IsWindowVisible(s.frame));
    EXPECT_TRUE(StatusShowsConnected(s));
}

std::wstring TempFolder() {
    wchar_t temp[MAX_PATH] = {};
    return ::GetTempPathW(MAX_PATH, temp) ? temp : L"";
}

// The picture files in a folder now.
std::set<std::wstring> PicturesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(Join(folder, L"*.bmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.insert(found.cFileName);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

}  // namespace

void ScreenCapturedToAFile(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    PointerKept pointer;
    const std::wstring temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    const std::wstring name = Join(temp, L"corvane_session_capture");   // the dialog adds ".bmp"
    const std::wstring file = name + L".bmp";
    ::DeleteFileW(file.c_str());

    CaptureTool tool;
    ASSERT_NO_FATAL_FAILURE(StartCapture(s, &tool));
    // An area over the frame, which is grey on the copy until it is dragged.
    RECT frame = {};
    ::GetWindowRect(s.frame, &frame);
    const RECT area = {frame.left + 200, frame.top + 150, frame.left + 520, frame.top + 390};   // 320 x 240
    ASSERT_NO_FATAL_FAILURE(DragArea(tool, area));
    // The area in colour inside its outline: what the file should hold.
    const RECT inside = {area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    const std::vector<COLORREF> selected = Settled(tool.window, inside);
    EXPECT_FALSE(Plain(selected));
    Snap(L"03m_capture_area");

    HWND dialog = SaveDialogWithName(tool, name);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NO_FATAL_FAILURE(ClickDialogButton(dialog, IDOK));

    // Saved, the tool ends; the file holds the dragged area as it was shown.
    ASSERT_NO_FATAL_FAILURE(CaptureEnded(tool, "saving"));
    ASSERT_TRUE(Exists(file)) << "no picture file";
    const std::string bytes = ReadFile(file);
    DibView picture;
    ASSERT_TRUE(picture.ParseFile(bytes)) << "no 24- or 32-bit BMP";
    ASSERT_EQ(area.right - area.left, picture.width) << "no BMP of the area's width";
    ASSERT_EQ(area.bottom - area.top, picture.height);
    std::vector<COLORREF> all, saved;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) all.push_back(picture.Pixel(x, y));
    EXPECT_FALSE(Plain(all));
    for (int y = 1; y + 1 < picture.height; ++y)
        for (int x = 1; x + 1 < picture.width; ++x) saved.push_back(picture.Pixel(x, y));
    EXPECT_TRUE(saved == selected) << "the file does not hold the area the screen showed";
    ::DeleteFileW(file.c_str());
    FrameAnswersAgain(s);
}

void CaptureSaveCancelled(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    PointerKept pointer;
    const std::wstring temp = TempFolder();
    ASSERT_FALSE(temp.empty());
    const std::wstring name = Join(temp, L"corvane_session_cancelled");
    ::DeleteFileW((name + L".bmp").c_str());
    const std::set<std::wstring> inTemp = PicturesIn(temp), inInstall = PicturesIn(kInstall);

    CaptureTool tool;
    ASSERT_NO_FATAL_FAILURE(StartCapture(s, &tool));
    RECT frame = {};
    ::GetWindowRect(s.frame, &frame);
    ASSERT_NO_FATAL_FAILURE(DragArea(tool, RECT{frame.left + 240, frame.top + 160, frame.left + 400, frame.top + 280}));
    // A name typed, then 取消: the dialog goes, and with it the capture tool, having written
    // nothing.
    HWND dialog = SaveDialogWithName(tool, name);
    ASSERT_NE(nullptr, dialog);
    ASSERT_NO_FATAL_FAILURE(ClickDialogButton(dialog, IDCANCEL));
    ASSERT_NO_FATAL_FAILURE(CaptureEnded(tool, "the save dialog was cancelled"));
    EXPECT_FALSE(Exists(name + L".bmp")) << "the cancelled dialog's name was written";
    EXPECT_EQ(inTemp, PicturesIn(temp)) << "a picture file was written";
    EXPECT_EQ(inInstall, PicturesIn(kInstall)) << "a picture file was written";
    FrameAnswersAgain(s);
}
