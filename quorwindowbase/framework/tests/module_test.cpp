// Module windows: created by class name through the registered factory, ticking by WM_TIMER
// (sent by the tests, never waited for), throttled by CanQuery, painted through the buffer, and
// unpacking the blocks of live updates the fan-out posts them.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "quorDraw.h"
#include "quorLiveBlock.h"
#include "quorModuleWnd.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

std::vector<std::string> g_events;
int g_deleted = 0;
bool g_factoryReturnsNull = false;
std::wstring g_factoryName;
// Live updates as the modules' OnMessage saw them: message, command, slot.
struct LiveCall {
    UINT message;
    WPARAM command;
    LPARAM slot;
    bool operator==(const LiveCall& o) const { return message == o.message && command == o.command && slot == o.slot; }
};
std::vector<LiveCall> g_live;
// Each live update as "<slot> in" or "<slot> out" (whether the module was told it is inside a
// block), and each block's end as "end <items> in|out".
std::vector<std::string> g_blockEvents;
size_t g_closeAfterLive = 0;   // the module destroys its window on this update (0: never)
LPARAM g_pumpOnSlot = 0;       // the module runs a message loop of its own on this slot (0: never)

class TestModule : public quorModuleWnd {
public:
    explicit TestModule(const char* name = "m") : name_(name) {}
    ~TestModule() override { ++g_deleted; }

    void OnCreate() override {
        g_events.push_back(name_ + ":create");
        widthAtCreate = width;
    }
    void OnNcDestory() override { g_events.push_back(name_ + ":ncdestroy"); }
    void OnEnvReset() override {
        g_events.push_back(name_ + ":env");
        if (destroyOnReset) quor::DestroyWindowSafe(&destroyOnReset);
    }
    void OnTimeCycle() override { ++cycles; }
    void OnTimer(UINT_PTR id, LPARAM lParam) override {
        otherTimer = id;
        otherTimerParam = lParam;
    }
    void OnSize(long w, long h) override {
        sizedW = w;
        sizedH = h;
    }
    long OnMouseMove(UINT, POINT& p) override {
        move = p;
        return handleMouse ? 1 : 0;
    }
    long OnLButtonDown(UINT, POINT& p) override {
        down = p;
        return handleMouse ? 1 : 0;
    }
    void OnPaint(HDC dc) override {
        ++paints;
        paintDcType = ::GetObjectType(dc);
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM) override { return static_cast<LRESULT>(wParam) + 1; }
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const char* where = InLiveBlock() ? " in" : " out";
        if (msg == UWM_LIVE_BLOCK_END) {
            g_blockEvents.push_back("end " + std::to_string(wParam) + where);
            return 0;
        }
        if (msg == WM_SOCKET_DATA || msg == WM_SUBSCRIBE_DATA_MAINFRAME)
            g_blockEvents.push_back(std::to_string(lParam) + where);
        if (msg != WM_SOCKET_DATA && msg != WM_SUBSCRIBE_DATA_MAINFRAME) return quorModuleWnd::OnMessage(msg, wParam, lParam);
        g_live.push_back({msg, wParam, lParam});
        if (drawOnLive != CLR_INVALID) {
            // Straight into the window, as a chart draws its tick.
            HDC dc = ::GetDC(hwnd);
            quordraw::FillSolid(dc, drawOnLive, 0, 0, width, height);
            ::ReleaseDC(hwnd, dc);
        }
        if (g_live.size() == g_closeAfterLive) ::DestroyWindow(hwnd);   // deletes this object
        else if (lParam == g_pumpOnSlot) testkit::PumpPending();
        return 0;
    }

    std::string name_;
    int widthAtCreate = -1;
    int cycles = 0;
    UINT_PTR otherTimer = 0;
    LPARAM otherTimerParam = 0;
    long sizedW = -1, sizedH = -1;
    POINT move = {}, down = {};
    bool handleMouse = false;
    int paints = 0;
    DWORD paintDcType = 0;
    HWND destroyOnReset = nullptr;
    COLORREF drawOnLive = CLR_INVALID;   // filled into the window on each live update
};

quorModuleWnd* Factory(const wchar_t* className) {
    g_factoryName = className;
    return g_factoryReturnsNull ? nullptr : new TestModule;
}

quorModuleWnd* OtherFactory(const wchar_t*) { return new TestModule("other"); }

class Modules : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        g_deleted = 0;
        g_factoryReturnsNull = false;
        g_live.clear();
        g_blockEvents.clear();
        g_closeAfterLive = 0;
        g_pumpOnSlot = 0;
        parent_ = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        ASSERT_EQ(uwpMyRegister(L"@TestModule", &Factory, 320, 240), 1);
    }
    void TearDown() override { quor::DestroyWindowSafe(&parent_); }

    // A module window; the real 100 ms timer is stopped so that only the ticks a test sends count.
    HWND Create(const wchar_t* className = L"@TestModule", int w = 120, int h = 80) {
        HWND hwnd = ::CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, w, h, parent_, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        if (hwnd) timerWasRunning_ = ::KillTimer(hwnd, kModuleTickTimer) != FALSE;
        return hwnd;
    }
    static TestModule* Module(HWND hwnd) { return static_cast<TestModule*>(quorModuleWnd::FromHandle(hwnd)); }
    static void Tick(HWND hwnd, int n = 1) {
        for (int i = 0; i < n; ++i) ::SendMessageW(hwnd, WM_TIMER, kModuleTickTimer, 0);
    }

    HWND parent_ = nullptr;
    bool timerWasRunning_ = false;
};

TEST_F(Modules, CreatedByClassNameAndDeletedWithTheWindow) {
    HWND hwnd = Create(L"@testMODULE");   // window classes ignore case, and so does the registry
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(timerWasRunning_);
    TestModule* m = Module(hwnd);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(g_factoryName, L"@TestModule");   // the name as the window reports it
    EXPECT_EQ(m->hwnd, hwnd);
    EXPECT_EQ(m->parentWnd, parent_);
    EXPECT_EQ(m->ownedByWindow, 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"m:create", "m:env"}));
    EXPECT_EQ(m->widthAtCreate, 0);   // WM_SIZE comes after
    EXPECT_EQ(m->width, 120);
    EXPECT_EQ(m->height, 80);
    EXPECT_EQ(m->sizedW, 120);
    EXPECT_EQ(m->clientRect.bottom, 80);

    // The first tick is posted at creation.
    EXPECT_EQ(m->tickCount, 0x10000);
    testkit::PumpPending();
    EXPECT_EQ(m->tickCount, 0x10001);
    EXPECT_EQ(m->cycles, 1);
    Tick(hwnd, 3);
    EXPECT_EQ(m->tickCount, 0x10004);
    EXPECT_EQ(m->cycles, 4);
    ::SendMessageW(hwnd, WM_TIMER, 77, 5);
    EXPECT_EQ(m->otherTimer, 77u);
    EXPECT_EQ(m->otherTimerParam, 5);
    EXPECT_EQ(m->cycles, 4);
    EXPECT_EQ(::SendMessageW(hwnd, WM_COMMAND, 41, 0), 42);

    ::DestroyWindow(hwnd);
    EXPECT_EQ(g_events.back(), "m:ncdestroy");
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(Modules, FactoryWithoutObjectLeavesAPlainWindow) {
    g_factoryReturnsNull = true;
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_FALSE(timerWasRunning_);
    EXPECT_EQ(quorModuleWnd::FromHandle(hwnd), nullptr);
    ::SendMessageW(hwnd, WM_TIMER, kModuleTickTimer, 0);
    ::SendMessageW(hwnd, WM_PAINT, 0, 0);
    ::DestroyWindow(hwnd);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Modules, RegistryNamesAndDefaultSizes) {
    long w = -1, h = -1;
    uwpGetDefaultWH(L"@testmodule", w, h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    uwpGetDefaultWH(L"@NeverRegistered", w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A second entry of the same name wins for the factory and the size.
    ASSERT_EQ(uwpMyRegister(L"@TESTMODULE", &OtherFactory, 10, 20), 1);
    uwpGetDefaultWH(L"@TestModule", w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Module(hwnd)->name_, "other");
    ::DestroyWindow(hwnd);
    ASSERT_EQ(uwpMyRegister(L"@TestModule", &Factory, 320, 240), 1);

    const std::wstring longest(31, L'L'), tooLong(32, L'T');
    EXPECT_EQ(uwpMyRegister(longest.c_str(), &Factory, 1, 1), 1);
    HWND full = Create(longest.c_str());
    EXPECT_NE(Module(full), nullptr);
    ::DestroyWindow(full);
    // Cut to 31 characters it would name another class: refused, and no such window class.
    EXPECT_EQ(uwpMyRegister(tooLong.c_str(), &Factory, 1, 1), 0);
    EXPECT_EQ(Create(tooLong.c_str()), nullptr);
    EXPECT_EQ(uwpMyRegister(L"", &Factory, 1, 1), 0);
    EXPECT_EQ(uwpMyRegister(nullptr, &Factory, 1, 1), 0);
    EXPECT_EQ(uwpMyRegister(L"@NoFactory", nullptr, 1, 1), 0);
}

TEST_F(Modules, CanQueryThrottlesAndRestartsWhenShownAgain) {
    ::ShowWindow(parent_, SW_SHOWNOACTIVATE);
    HWND hwnd = Create();
    TestModule* m = Module(hwnd);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->CanQuery(), 1);   // first call once visible
    EXPECT_EQ(m->lastQueryTick, m->tickCount);
    EXPECT_EQ(m->CanQuery(), 0);
    Tick(hwnd, 30);                // interval 30: the 31st tick after a yes is the next yes
    EXPECT_EQ(m->CanQuery(), 0);
    Tick(hwnd);
    EXPECT_EQ(m->CanQuery(), 1);
    EXPECT_EQ(m->CanQuery(), 0);

    ::ShowWindow(hwnd, SW_HIDE);
    EXPECT_EQ(m->CanQuery(), 0);
    EXPECT_EQ(m->wasVisible, 0);
    ::ShowWindow(hwnd, SW_SHOWNA);
    EXPECT_EQ(m->CanQuery(), 1);   // at once, however recent the last yes
    EXPECT_EQ(m->CanQuery(), 0);

    TestModule detached;
    EXPECT_EQ(detached.CanQuery(), 0);
    ::DestroyWindow(hwnd);
}

TEST_F(Modules, TracesKeepTheirFirstEntries) {
    TestModule m;
    EXPECT_EQ(static_cast<DWORD>(m.menuTrace[0]), 0xF3F3F3F3u);
    EXPECT_EQ(static_cast<DWORD>(m.innerPanelTrace[17]), 0xF3F3F3F3u);
    for (UINT i = 1; i <= 6; ++i) m.OnSetMenuTrace(i, 0);
    for (UINT i = 1; i <= 4; ++i) m.OnSetListTrace(i, -static_cast<LONG>(i));
    for (UINT i = 1; i <= 10; ++i) m.OnSetInnerPanelTrace(i, 100 + i);
    struct Case {
        LONG* (quorModuleWnd::*get)(int*);
        int count;
        std::vector<LONG> first;
    };
    const Case cases[] = {
        {&quorModuleWnd::OnGetMenuTrace, 5, {1, 2, 3, 4, 5}},
        {&quorModuleWnd::OnGetListTrace, 6, {1, -1, 2, -2, 3, -3}},
        {&quorModuleWnd::OnGetInnerPanelTrace, 18, {1, 101, 2, 102}},
    };
    for (const Case& c : cases) {
        int count = -1;
        LONG* words = (m.*c.get)(&count);
        EXPECT_EQ(count, c.count);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(words[i], c.first[i]) << i;
        (m.*c.get)(&count);
        EXPECT_EQ(count, 0);   // handed out: the next trace starts at the front
    }
    m.OnSetMenuTrace(9, 0);
    int count = 0;
    EXPECT_EQ(m.OnGetMenuTrace(&count)[0], 9);
    EXPECT_EQ(count, 1);
}

TEST_F(Modules, MouseCoordinatesAreSigned) {
    HWND hwnd = Create();
    TestModule* m = Module(hwnd);
    const LPARAM leftAbove = MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-7));
    EXPECT_EQ(::SendMessageW(hwnd, WM_MOUSEMOVE, 0, leftAbove), 0);   // not handled: default result
    EXPECT_EQ(m->move.x, -5);
    EXPECT_EQ(m->move.y, -7);
    m->handleMouse = true;
    EXPECT_EQ(::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, static_cast<WORD>(-2))), 1);
    EXPECT_EQ(m->down.x, 30);
    EXPECT_EQ(m->down.y, -2);
    ::DestroyWindow(hwnd);
}

TEST_F(Modules, CopiesShareTheGdiObjectsAndStayOutOfTheLiveList) {
    HWND a = Create(), b = Create();
    TestModule* live = Module(a);
    live->settingsWord1 = 11;
    live->stateBlock[491] = 0x5A;
    {
        TestModule copy(*live);
        EXPECT_EQ(copy.settingsWord1, 11);
        EXPECT_EQ(copy.stateBlock[491], 0x5A);
        EXPECT_EQ(copy.ownedByWindow, 0);
        EXPECT_EQ(copy.nextModule, nullptr);
        // Module windows draw with the same shared brush and pens.
        EXPECT_EQ(copy.bkBrush, live->bkBrush);
        EXPECT_EQ(copy.framePen, live->framePen);
        EXPECT_EQ(::GetObjectType(copy.whitePen), static_cast<DWORD>(OBJ_PEN));
        // Assigning into the live module keeps its own objects and its place in the list.
        HBRUSH ownBrush = live->bkBrush;
        copy.settingsWord2 = 22;
        *live = copy;
        EXPECT_EQ(live->settingsWord2, 22);
        EXPECT_EQ(live->bkBrush, ownBrush);
        EXPECT_EQ(live->ownedByWindow, 1);
    }
    // The copy that went did not take the shared objects with it.
    EXPECT_EQ(::GetObjectType(live->bkBrush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(::GetObjectType(live->framePen), static_cast<DWORD>(OBJ_PEN));
    EXPECT_EQ(::GetObjectType(live->whitePen), static_cast<DWORD>(OBJ_PEN));
    g_events.clear();
    uwpResetAllModule();
    EXPECT_EQ(g_events, (std::vector<std::string>{"m:env", "m:env"}));
    ::DestroyWindow(a);
    ::DestroyWindow(b);
}

TEST_F(Modules, ResetReachesLiveModulesNewestFirst) {
    ASSERT_EQ(uwpMyRegister(L"@TestModuleOther", &OtherFactory, 0, 0), 1);
    HWND first = Create(), second = Create(L"@TestModuleOther"), third = Create();
    g_events.clear();
    uwpResetAllModule();
    EXPECT_EQ(g_events, (std::vector<std::string>{"m:env", "other:env", "m:env"}));

    // A reset that destroys another module's window skips that module.
    Module(third)->destroyOnReset = second;
    g_events.clear();
    uwpResetAllModule();
    EXPECT_EQ(g_events, (std::vector<std::string>{"m:env", "other:ncdestroy", "m:env"}));
    ::DestroyWindow(first);
    ::DestroyWindow(third);
}

TEST_F(Modules, DeletingAnObjectDetachesItFromItsWindow) {
    HWND hwnd = Create();
    delete quorModuleWnd::FromHandle(hwnd);
    EXPECT_EQ(quorModuleWnd::FromHandle(hwnd), nullptr);
    g_events.clear();
    uwpResetAllModule();
    EXPECT_TRUE(g_events.empty());
    ::SendMessageW(hwnd, WM_TIMER, kModuleTickTimer, 0);
    ::DestroyWindow(hwnd);
    EXPECT_EQ(g_deleted, 1);
}

TEST_F(Modules, FromHandleIgnoresOtherWindows) {
    testkit::RecorderWindow recorder;   // keeps its own object in the user data
    EXPECT_EQ(quorModuleWnd::FromHandle(recorder.hwnd()), nullptr);
    EXPECT_EQ(quorModuleWnd::FromHandle(parent_), nullptr);
    EXPECT_EQ(quorModuleWnd::FromHandle(nullptr), nullptr);
}

TEST_F(Modules, PaintModes) {
    ::ShowWindow(parent_, SW_SHOWNOACTIVATE);
    HWND hwnd = Create();
    TestModule* m = Module(hwnd);
    struct Case {
        int mode;
        int paints;
        DWORD dcType;
        bool erasesNothing;
    };
    const Case cases[] = {
        {kPaintBuffered, 1, OBJ_MEMDC, true},
        {kPaintDirect, 1, OBJ_DC, true},
        {kPaintNone, 0, 0, false},
    };
    for (const Case& c : cases) {
        m->paintMode = c.mode;
        m->paints = 0;
        m->paintDcType = 0;
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(m->paints, c.paints) << c.mode;
        EXPECT_EQ(m->paintDcType, c.dcType) << c.mode;
        quor::unique_window_dc dc(hwnd);
        EXPECT_EQ(::SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0) == 1, c.erasesNothing)
            << c.mode;
    }
    ::DestroyWindow(hwnd);
}

TEST_F(Modules, BasePaintFillsTheClientInTheModuleBackground) {
    quorModuleWnd m;
    m.clientRect = {2, 3, 12, 9};
    testkit::DibSurface dib(16, 12);
    dib.Fill(0x000000);
    m.OnPaint(dib.dc());
    EXPECT_TRUE(dib.AllPixels({2, 3, 12, 9}, 0xF0E6DC));
    EXPECT_EQ(dib.Pixel(1, 3), 0u);
    EXPECT_EQ(dib.Pixel(12, 8), 0u);
}

TEST_F(Modules, BufferSkipsVisibleChildren) {
    HWND hwnd = Create(L"@TestModule", 40, 30);
    HWND shown = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 5, 10, 10, hwnd, nullptr, nullptr, nullptr);
    HWND hidden = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 25, 5, 10, 10, hwnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(shown && hidden);
    testkit::DibSurface buffer(40, 30), window(40, 30);
    buffer.Fill(0x0000FF);
    window.Fill(0x000000);
    quordraw::BlitExcludingChildren(hwnd, window.dc(), buffer.dc(), 40, 30);
    EXPECT_TRUE(window.AllPixels({10, 5, 20, 15}, 0x000000));   // the visible child's area
    EXPECT_TRUE(window.AllPixels({25, 5, 35, 15}, 0x0000FF));   // a hidden child's is copied
    EXPECT_TRUE(window.AllPixels({0, 0, 40, 5}, 0x0000FF));
    EXPECT_TRUE(window.AllPixels({0, 15, 40, 30}, 0x0000FF));
    EXPECT_TRUE(window.AllPixels({0, 5, 10, 15}, 0x0000FF));
    ::DestroyWindow(hwnd);
}

TEST_F(Modules, MainWindowIsTheTopOfTheParentChain) {
    HWND module = Create();
    HWND inner = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 5, 5, module, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetMainHWND(inner), parent_);
    EXPECT_EQ(GetMainHWND(module), parent_);
    EXPECT_EQ(GetMainHWND(parent_), parent_);
    EXPECT_EQ(GetMainHWND(nullptr), nullptr);
    ::DestroyWindow(module);
}

}  // namespace

namespace {
LiveBlock* PostBlock(HWND to, HWND named, UINT message, std::vector<LiveItem> items) {
    LiveBlock* block = liveBlockNew(nullptr, named, message, items.data(), (uint32_t)items.size());
    if (block) ::PostMessageW(to, WM_LIVE_BLOCK, block->count, reinterpret_cast<LPARAM>(block));
    return block;
}

// One post to `carrier` with a block of updates for each window, as the fan-out sends them.
void PostBundle(HWND carrier, const std::vector<std::pair<HWND, std::vector<LiveItem>>>& parts) {
    std::vector<LiveBundleEntry> entries;
    for (const auto& part : parts) {
        LiveBlock* block = liveBlockNew(nullptr, part.first, WM_SOCKET_DATA, part.second.data(), (uint32_t)part.second.size());
        ASSERT_NE(block, nullptr);
        entries.push_back({part.first, block, block->count});
    }
    LiveBundle* bundle = liveBundleNew(nullptr, carrier, entries.data(), (uint32_t)entries.size());
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(::PostMessageW(carrier, WM_LIVE_BLOCK, bundle->count, reinterpret_cast<LPARAM>(bundle)));
}

std::vector<LPARAM> LiveSlots() {
    std::vector<LPARAM> slots;
    for (const LiveCall& call : g_live) slots.push_back(call.slot);
    return slots;
}
}  // namespace

// The windows of one thread share a carrier, which hands each window its own block in the
// bundle's order, as if each had been posted. A window gone before the hand-over has its block
// freed; a window whose handler runs a message loop of its own lets the next bundle in, and every
// window still gets its blocks in order.
TEST_F(Modules, ABundleReachesEachWindowOfTheThreadInOrder) {
    const size_t outstanding = liveBlocksOutstanding();
    HWND a = Create(), b = Create(), gone = Create();
    ASSERT_TRUE(a && b && gone);
    const HWND carrier = liveBlockCarrierOf(a);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(liveBlockCarrierOf(b), carrier) << "one carrier for the thread";
    EXPECT_NE(carrier, a);
    testkit::RecorderWindow plain;
    EXPECT_EQ(liveBlockCarrierOf(plain.hwnd()), carrier) << "whatever window of the thread";
    testkit::PumpPending();

    struct Case {
        const char* what;
        LPARAM pumpOn;
    };
    for (const Case& c : {Case{"handed over in turn", 0}, Case{"a handler pumps messages", 1}}) {
        SCOPED_TRACE(c.what);
        g_live.clear();
        g_pumpOnSlot = c.pumpOn;
        PostBundle(carrier, {{b, {{0x20003, 1}}}, {a, {{0x20002, 2}, {0x20003, 3}}}, {b, {{0x20003, 4}}}});
        PostBundle(carrier, {{a, {{0x20003, 5}}}, {b, {{0x20003, 6}}}});
        testkit::PumpPending();
        EXPECT_EQ(LiveSlots(), (std::vector<LPARAM>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(liveBlocksOutstanding(), outstanding);
    }

    g_live.clear();
    g_pumpOnSlot = 0;
    PostBundle(carrier, {{gone, {{0x20003, 7}}}, {a, {{0x20003, 8}}}});
    ::DestroyWindow(gone);
    testkit::PumpPending();
    EXPECT_EQ(LiveSlots(), (std::vector<LPARAM>{8}));
    EXPECT_EQ(liveBlocksOutstanding(), outstanding) << "the gone window's block is freed";
    ::DestroyWindow(a);
    ::DestroyWindow(b);
}

// A block reaches the module as its updates one by one, in order, under the message they stand
// for; the block is freed. Only a block of the registry that names the window is taken.
TEST_F(Modules, LiveBlocksReachOnMessageOneUpdateAtATimeInOrder) {
    const size_t outstanding = liveBlocksOutstanding();
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(liveBlockAccepted(hwnd));
    testkit::RecorderWindow plain;
    EXPECT_FALSE(liveBlockAccepted(plain.hwnd()));
    testkit::PumpPending();

    PostBlock(hwnd, hwnd, WM_SOCKET_DATA, {{0x20002, 7}, {0x20003, 8}, {0x20003, 9}});
    PostBlock(hwnd, hwnd, WM_SUBSCRIBE_DATA_MAINFRAME, {{0x20003, 10}});
    testkit::PumpPending();
    EXPECT_EQ(g_live, (std::vector<LiveCall>{{WM_SOCKET_DATA, 0x20002, 7},
                                             {WM_SOCKET_DATA, 0x20003, 8},
                                             {WM_SOCKET_DATA, 0x20003, 9},
                                             {WM_SUBSCRIBE_DATA_MAINFRAME, 0x20003, 10}}));
    EXPECT_EQ(liveBlocksOutstanding(), outstanding);

    // Another window's block, and something that is no block at all, are left alone.
    g_live.clear();
    LiveBlock* others = PostBlock(hwnd, plain.hwnd(), WM_SOCKET_DATA, {{0x20003, 11}});
    LiveBlock fake = {hwnd, WM_SOCKET_DATA, nullptr, 1};
    ::PostMessageW(hwnd, WM_LIVE_BLOCK, 1, reinterpret_cast<LPARAM>(&fake));
    testkit::PumpPending();
    EXPECT_TRUE(g_live.empty());
    EXPECT_EQ(liveBlocksOutstanding(), outstanding + 1) << "the other window's block is still its own";
    liveBlockDelete(others);
    ::DestroyWindow(hwnd);
    EXPECT_EQ(liveBlocksOutstanding(), outstanding);
}

// Blocks a module window never took are freed when the window goes; a module that closes its
// window on an update gets no more of the block, which is freed all the same.
TEST_F(Modules, LiveBlocksAreFreedWhateverTheWindowDoes) {
    const size_t outstanding = liveBlocksOutstanding();
    HWND queued = Create();
    ASSERT_NE(queued, nullptr);
    PostBlock(queued, queued, WM_SOCKET_DATA, {{0x20003, 1}});
    PostBlock(queued, queued, WM_SOCKET_DATA, {{0x20003, 2}, {0x20003, 3}});
    EXPECT_EQ(liveBlocksOutstanding(), outstanding + 2);
    ::DestroyWindow(queued);
    EXPECT_EQ(liveBlocksOutstanding(), outstanding) << "freed with the window";
    testkit::PumpPending();
    EXPECT_TRUE(g_live.empty());

    HWND closing = Create();
    ASSERT_NE(closing, nullptr);
    testkit::PumpPending();
    g_closeAfterLive = 2;
    PostBlock(closing, closing, WM_SOCKET_DATA, {{0x20003, 4}, {0x20003, 5}, {0x20003, 6}});
    testkit::PumpPending();
    EXPECT_FALSE(::IsWindow(closing));
    EXPECT_EQ(g_live.size(), 2u);
    EXPECT_EQ(liveBlocksOutstanding(), outstanding);
}

// A module knows which updates come inside a block (to merge them and draw once) and is told when
// the block ends, outside it; an update posted on its own is outside any block. A block handed
// over inside another (a handler runs a message loop) ends inside the outer one for the same
// window, outside it for another window. A window closed on an update gets no end.
TEST_F(Modules, AModuleKnowsWhenItsBlockEnds) {
    HWND a = Create(), b = Create();
    ASSERT_TRUE(a && b);
    testkit::PumpPending();
    struct Case {
        const char* what;
        std::function<void()> post;
        LPARAM pumpOn;
        size_t closeAfter;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {"a block", [&] { PostBlock(a, a, WM_SOCKET_DATA, {{0x20002, 7}, {0x20003, 8}, {0x20003, 9}}); }, 0, 0,
         {"7 in", "8 in", "9 in", "end 3 out"}},
        {"an update on its own", [&] { ::PostMessageW(a, WM_SOCKET_DATA, 0x20003, 5); }, 0, 0, {"5 out"}},
        {"a block of the main frame's kind", [&] { PostBlock(a, a, WM_SUBSCRIBE_DATA_MAINFRAME, {{0x20003, 6}}); }, 0,
         0, {"6 in", "end 1 out"}},
        {"the same window's next block inside one",
         [&] {
             PostBlock(a, a, WM_SOCKET_DATA, {{0x20003, 1}, {0x20003, 2}, {0x20003, 3}});
             PostBlock(a, a, WM_SOCKET_DATA, {{0x20003, 4}});
         },
         2, 0, {"1 in", "2 in", "4 in", "end 1 in", "3 in", "end 3 out"}},
        {"another window's block inside one",
         [&] {
             PostBlock(a, a, WM_SOCKET_DATA, {{0x20003, 1}, {0x20003, 2}});
             PostBlock(b, b, WM_SOCKET_DATA, {{0x20003, 20}});
         },
         1, 0, {"1 in", "20 in", "end 1 out", "2 in", "end 2 out"}},
        {"an update on its own inside a block",
         [&] {
             PostBlock(a, a, WM_SOCKET_DATA, {{0x20003, 1}, {0x20003, 2}});
             ::PostMessageW(a, WM_SOCKET_DATA, 0x20003, 5);
         },
         1, 0, {"1 in", "5 in", "2 in", "end 2 out"}},
        {"the window closed on an update",
         [&] { PostBlock(b, b, WM_SOCKET_DATA, {{0x20003, 1}, {0x20003, 2}, {0x20003, 3}}); }, 0, 2, {"1 in", "2 in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_blockEvents.clear();
        g_live.clear();
        g_pumpOnSlot = c.pumpOn;
        g_closeAfterLive = c.closeAfter;
        c.post();
        testkit::PumpPending();
        EXPECT_EQ(g_blockEvents, c.events);
        EXPECT_FALSE(Module(a)->InLiveBlock());
    }
    EXPECT_FALSE(::IsWindow(b));
    ::DestroyWindow(a);
}

// What a shown module draws while it handles a block is on the screen once the block is handled,
// before the thread takes its next message: a chart's tick does not wait for every other window's
// block of the pass to show.
TEST_F(Modules, WhatABlockDrewIsOnTheScreenBeforeTheNextMessage) {
    HWND host = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, 200,
                                  120, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    HWND hwnd = ::CreateWindowExW(0, L"@TestModule", L"", WS_CHILD | WS_VISIBLE, 0, 0, 120, 80, host, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    ::KillTimer(hwnd, kModuleTickTimer);
    ::UpdateWindow(host);   // painted now, so that no paint comes after the blocks below
    testkit::PumpPending();
    auto onScreen = [] {
        HDC screen = ::GetDC(nullptr);
        const COLORREF c = ::GetPixel(screen, 40 + 60, 40 + 40);
        ::ReleaseDC(nullptr, screen);
        return c;
    };
    const COLORREF kBefore = RGB(20, 40, 200), kAfter = RGB(210, 30, 30);
    // The first colour, shown the ordinary way: once the queue is empty.
    Module(hwnd)->drawOnLive = kBefore;
    PostBlock(hwnd, hwnd, WM_SOCKET_DATA, {{0x20003, 1}});
    ASSERT_TRUE(testkit::PumpUntil([&] { return onScreen() == kBefore; }));

    // A block, and behind it in the queue a message whose handler looks at the screen.
    Module(hwnd)->drawOnLive = kAfter;
    testkit::RecorderWindow next;
    COLORREF seen = CLR_INVALID;
    next.onMessage = [&](UINT msg, WPARAM, LPARAM, bool* handled) -> LRESULT {
        if (msg != WM_APP) return 0;
        seen = onScreen();
        *handled = true;
        return 0;
    };
    PostBlock(hwnd, hwnd, WM_SOCKET_DATA, {{0x20003, 2}, {0x20003, 3}});
    ::PostMessageW(next.hwnd(), WM_APP, 0, 0);
    ASSERT_TRUE(next.WaitFor(WM_APP));
    EXPECT_EQ(seen, kAfter);
    ::DestroyWindow(host);
}

// A module nobody sees ticks at the slow pace: with its own timer running, no tick comes for a
// good part of a second after one while its parent is hidden. Shown again it ticks (the paint of
// its window wakes the tick) and goes on ticking. A tick stopped on purpose stays stopped.
TEST_F(Modules, AHiddenModuleTicksSlowlyAndWakesWhenShown) {
    HWND hwnd = ::CreateWindowExW(0, L"@TestModule", L"", WS_CHILD | WS_VISIBLE, 0, 0, 120, 80, parent_, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);   // its timer left running
    ASSERT_NE(hwnd, nullptr);
    ASSERT_FALSE(::IsWindowVisible(hwnd));
    TestModule* m = Module(hwnd);
    // The tick posted at creation and the first one of the timer set the hidden pace.
    ASSERT_TRUE(testkit::PumpUntil([&] { return m->cycles >= 2; }));
    const int hidden = m->cycles;
    testkit::PumpUntil([&] { return m->cycles > hidden; }, 400);   // must time out
    EXPECT_EQ(m->cycles, hidden) << "a hidden module ticked at the shown pace";

    ::ShowWindow(parent_, SW_SHOWNOACTIVATE);
    const int shown = m->cycles;
    EXPECT_TRUE(testkit::PumpUntil([&] { return m->cycles >= shown + 5; })) << "shown again, it ticks";

    // Stopped on purpose: a tick sent while hidden does not start it again.
    ::ShowWindow(parent_, SW_HIDE);
    ASSERT_TRUE(::KillTimer(hwnd, kModuleTickTimer));
    testkit::PumpPending();
    Tick(hwnd);
    EXPECT_FALSE(::KillTimer(hwnd, kModuleTickTimer));
    ::DestroyWindow(hwnd);
}
