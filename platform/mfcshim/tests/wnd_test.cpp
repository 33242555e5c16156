/*
 * Checks how CWnd ties C++ objects to windows: message map routing, the handle maps, subclassing,
 * creation and teardown. CRouteWnd is the usual subject; its handlers store what they receive or
 * return recognisable values, and the tests send messages straight to its window and compare. Most
 * windows are message-only and get their WM_SIZE from the test itself. Where a window belongs to
 * someone else, the object must be unbound before it goes out of scope, because the destructor of
 * a bound object destroys the window.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "CWnd.h"
#include "test_print.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

constexpr UINT WM_CUSTOM = WM_APP + 1;
constexpr UINT WM_THROWS = WM_APP + 9;
constexpr UINT IDC_LIST = 700;
constexpr UINT ID_FIRST = 40000;
// The system assigns this number at run time, so it cannot be a constexpr like the ones above and
// has its own kind of map entry.
const UINT g_registered = RegisterWindowMessageW(L"mfcshim.tests.registered");

// A window whose map names one entry of each kind and records what reached it.
class CRouteWnd : public CWnd {
public:
    std::vector<UINT> seen;
    // The starting values here and below differ from anything the tests send, so a change proves
    // that the handler ran.
    UINT sizeType = 99;
    int cx = -1, cy = -1;
    UINT lastCommand = 0;
    // Makes OnCreate refuse the window after it has recorded WM_CREATE.
    bool failCreate = false;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CWnd::OnCreate(cs) == -1) return -1;
        seen.push_back(WM_CREATE);
        return failCreate ? -1 : 0;
    }
    afx_msg void OnSize(UINT nType, int w, int h) {
        sizeType = nType;
        cx = w;
        cy = h;
        seen.push_back(WM_SIZE);
    }
    afx_msg void OnTimer(UINT_PTR id) {
        // One shot is enough; the tests only look for the first WM_TIMER.
        KillTimer(id);
        seen.push_back(WM_TIMER);
    }
    // The sum depends on both parameters, so 40 and 2 giving 42 shows that each arrived intact.
    afx_msg LRESULT OnCustom(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    afx_msg LRESULT OnThrows(WPARAM, LPARAM) { throw std::runtime_error("handler failure"); }
    afx_msg void OnFirst() { lastCommand = ID_FIRST; }
    // One handler serves ids 40010 to 40019, so it needs to be told which one was sent.
    afx_msg void OnRange(UINT id) { lastCommand = id; }
    afx_msg void OnListClick(NMHDR* h, LRESULT* result) {
        // The value written through result becomes what SendMessage returns: id 700 gives 701.
        seen.push_back(WM_NOTIFY);
        *result = static_cast<LRESULT>(h->idFrom) + 1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRouteWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_CUSTOM, &CRouteWnd::OnCustom)
    ON_MESSAGE(WM_THROWS, &CRouteWnd::OnThrows)
    ON_REGISTERED_MESSAGE(g_registered, &CRouteWnd::OnRegistered)
    ON_COMMAND(ID_FIRST, &CRouteWnd::OnFirst)
    ON_COMMAND_RANGE(ID_FIRST + 10, ID_FIRST + 19, &CRouteWnd::OnRange)
    ON_NOTIFY(NM_CLICK, IDC_LIST, &CRouteWnd::OnListClick)
END_MESSAGE_MAP()

// A derived map: its own entry wins, the base's entries are still reached.
class CDerivedRouteWnd : public CRouteWnd {
protected:
    // Cannot be mistaken for the base handler's sum, which would be 42 for the same parameters.
    afx_msg LRESULT OnCustomAgain(WPARAM, LPARAM) { return -1; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedRouteWnd, CRouteWnd)
    ON_MESSAGE(WM_CUSTOM, &CDerivedRouteWnd::OnCustomAgain)
END_MESSAGE_MAP()

bool CreateMessageOnly(CWnd& w) {
    // HWND_MESSAGE makes a window that is never shown and receives no broadcasts, yet still
    // handles sent messages and timers. The null class name selects the default class,
    // AFX_WND_CLASS.
    return w.CreateEx(0, nullptr, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr) != FALSE;
}

TEST(CWnd, MessageMapRoutesEveryKindOfEntry) {
    CRouteWnd w;
    ASSERT_TRUE(CreateMessageOnly(w));
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.front(), static_cast<UINT>(WM_CREATE));

    // MAKELPARAM puts the width 120 in the low word and the height 80 in the high word, which
    // OnSize gets as separate arguments.
    w.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80));
    EXPECT_EQ(w.sizeType, static_cast<UINT>(SIZE_RESTORED));
    EXPECT_EQ(w.cx, 120);
    EXPECT_EQ(w.cy, 80);

    EXPECT_EQ(w.SendMessage(WM_CUSTOM, 40, 2), 42);
    EXPECT_EQ(w.SendMessage(g_registered), 77);

    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIRST, 0), 0);
    EXPECT_EQ(w.lastCommand, ID_FIRST);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIRST + 15, 1), 0);   // an accelerator
    EXPECT_EQ(w.lastCommand, ID_FIRST + 15);
    // Cleared because 40015 is still stored from the step before. The next id, 40020, lies one
    // past the end of the range and must leave the 0 alone.
    w.lastCommand = 0;
    w.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FIRST + 20, 0), 0);
    EXPECT_EQ(w.lastCommand, 0u) << "outside the range";

    NMHDR nm{w.m_hWnd, IDC_LIST, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&nm)), static_cast<LRESULT>(IDC_LIST + 1));
    NMHDR other{w.m_hWnd, IDC_LIST + 1, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, IDC_LIST + 1, reinterpret_cast<LPARAM>(&other)), 0) << "no entry for that id";

    w.SetTimer(5, 1);
    // A timer message arrives only while messages are pumped, unlike the sent ones above.
    EXPECT_TRUE(testkit::PumpUntil([&] { return w.seen.back() == WM_TIMER; }));
}

TEST(CWnd, DerivedMapOverridesAndInheritsEntries) {
    CDerivedRouteWnd w;
    ASSERT_TRUE(CreateMessageOnly(w));
    EXPECT_EQ(w.SendMessage(WM_CUSTOM, 40, 2), -1);
    // The derived map has no WM_SIZE entry, so the lookup must go on to CRouteWnd's map.
    w.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(3, 4));
    EXPECT_EQ(w.cx, 3);
    EXPECT_EQ(w.sizeType, static_cast<UINT>(SIZE_MAXIMIZED));
}

TEST(CWnd, DefaultClassHasDoubleClicks) {
    CRouteWnd w;
    ASSERT_TRUE(CreateMessageOnly(w));
    wchar_t name[64] = {};
    GetClassNameW(w.m_hWnd, name, 64);
    EXPECT_STREQ(name, AFX_WND_CLASS);
    // Without CS_DBLCLKS Windows reports a double click as two ordinary clicks.
    EXPECT_TRUE(GetClassLongW(w.m_hWnd, GCL_STYLE) & CS_DBLCLKS);
}

TEST(CWnd, HandleMapKnowsPermanentAndTemporaryObjects) {
    CRouteWnd w;
    ASSERT_TRUE(CreateMessageOnly(w));
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    EXPECT_EQ(CWnd::FromHandle(w.m_hWnd), &w);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);

    testkit::RecorderWindow foreign;
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign.hwnd()), nullptr);
    // No object is bound to this window, so FromHandle makes a temporary one. The pointer is valid
    // only until DeleteTempMap, which is why only the window handle is looked at afterwards.
    CWnd* temp = CWnd::FromHandle(foreign.hwnd());
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, foreign.hwnd());
    EXPECT_EQ(CWnd::FromHandle(foreign.hwnd()), temp) << "one temporary object per window";
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign.hwnd()), nullptr) << "temporaries are not permanent";
    CWnd::DeleteTempMap();
    EXPECT_TRUE(IsWindow(foreign.hwnd())) << "freeing a temporary leaves its window alone";
}

TEST(CWnd, DeviceContextsAndTheDesktopWindow) {
    testkit::RecorderWindow shown(false);
    SetWindowPos(shown.hwnd(), nullptr, 0, 0, 220, 140, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CWnd* w = CWnd::FromHandle(shown.hwnd());
    ASSERT_NE(w, nullptr);

    CDC* client = w->GetDC();
    ASSERT_NE(client, nullptr);
    ASSERT_NE(client->m_hDC, nullptr);
    EXPECT_EQ(WindowFromDC(client->m_hDC), shown.hwnd());
    CDC* whole = w->GetWindowDC();
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(whole->m_hDC, nullptr);
    EXPECT_EQ(WindowFromDC(whole->m_hDC), shown.hwnd());
    // The window DC starts at the frame's corner, the client DC at the client area's.
    RECT frame{};
    GetWindowRect(shown.hwnd(), &frame);
    POINT clientCorner = {0, 0};
    ClientToScreen(shown.hwnd(), &clientCorner);
    POINT origin{};
    ASSERT_TRUE(GetDCOrgEx(whole->m_hDC, &origin));
    EXPECT_EQ(origin.x, frame.left);
    EXPECT_EQ(origin.y, frame.top);
    ASSERT_TRUE(GetDCOrgEx(client->m_hDC, &origin));
    EXPECT_EQ(origin.x, clientCorner.x);
    EXPECT_EQ(origin.y, clientCorner.y);
    // If the two corners coincided, the origin checks above could not tell a window DC from a
    // client DC.
    EXPECT_NE(clientCorner.y, frame.top) << "the test window has a caption";
    EXPECT_EQ(w->ReleaseDC(whole), 1);
    EXPECT_EQ(w->ReleaseDC(client), 1);
    EXPECT_EQ(w->ReleaseDC(nullptr), 0);
    // The temporary CDC objects are dropped only after their DCs were released through them.
    CDC::DeleteTempMap();

    CWnd* desktop = CWnd::GetDesktopWindow();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->m_hWnd, GetDesktopWindow());
    CWnd::DeleteTempMap();
}

TEST(CWnd, AttachAndSubclassBindForeignWindows) {
    testkit::RecorderWindow foreign;
    {
        CRouteWnd w;
        ASSERT_TRUE(w.SubclassWindow(foreign.hwnd()));
        EXPECT_EQ(CWnd::FromHandlePermanent(foreign.hwnd()), &w);
        // The 3 is OnCustom's sum of 1 and 2, and the zero count below confirms that the old
        // procedure never saw the message.
        EXPECT_EQ(SendMessageW(foreign.hwnd(), WM_CUSTOM, 1, 2), 3) << "the object's map comes first";
        EXPECT_EQ(foreign.Count(WM_CUSTOM), 0u);
        SendMessageW(foreign.hwnd(), WM_APP + 50, 0, 0);
        EXPECT_EQ(foreign.Count(WM_APP + 50), 1u) << "unhandled messages reach the window's own procedure";

        CRouteWnd second;
        // The refused object stays unbound, so its destructor at the end of the block does not
        // touch the window.
        EXPECT_FALSE(second.Attach(foreign.hwnd())) << "one object per window";
        // Has to happen inside the block: w's destructor would otherwise destroy a window that
        // belongs to foreign.
        EXPECT_EQ(w.UnsubclassWindow(), foreign.hwnd());
        EXPECT_EQ(w.m_hWnd, nullptr);
    }
    EXPECT_TRUE(IsWindow(foreign.hwnd())) << "an unbound object does not destroy the window";
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign.hwnd()), nullptr);
    SendMessageW(foreign.hwnd(), WM_CUSTOM, 1, 2);
    EXPECT_EQ(foreign.Count(WM_CUSTOM), 1u);

    CWnd attached;
    ASSERT_TRUE(attached.Attach(foreign.hwnd()));
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign.hwnd()), &attached);
    // Detached for the same reason, before attached goes out of scope.
    EXPECT_EQ(attached.Detach(), foreign.hwnd());
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign.hwnd()), nullptr);
}

// Owns itself once its window exists, so it must be created with new. The flag it points to
// belongs to the test and outlives the object, which lets the destructor report that it ran.
class CSelfDeletingWnd : public CWnd {
public:
    explicit CSelfDeletingWnd(bool* deleted) : deleted_(deleted) {}
    ~CSelfDeletingWnd() override { *deleted_ = true; }
    void PostNcDestroy() override { delete this; }
private:
    bool* deleted_;
};

TEST(CWnd, TeardownUnbindsThenRunsPostNcDestroy) {
    bool deleted = false;
    auto* w = new CSelfDeletingWnd(&deleted);
    ASSERT_TRUE(CreateMessageOnly(*w));
    // Copied beforehand, since w is already deleted when DestroyWindow returns.
    HWND h = w->m_hWnd;
    w->DestroyWindow();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

    HWND stackWindow = nullptr;
    {
        CRouteWnd onStack;
        ASSERT_TRUE(CreateMessageOnly(onStack));
        stackWindow = onStack.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(stackWindow)) << "the destructor destroys a window still bound";
    EXPECT_EQ(CWnd::FromHandlePermanent(stackWindow), nullptr);
}

TEST(CWnd, ObjectDyingOnAnotherThreadLeavesNoDanglingBinding) {
    quor::unique_event created(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    quor::unique_event finish(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // On the heap because the object has to die while its window lives on in the other thread.
    auto* w = new CRouteWnd;
    HWND h = nullptr;
    // A window belongs to the thread that creates it, and only that thread may destroy it. Both
    // the creation and the final DestroyWindow therefore run here.
    std::thread owner([&] {
        CreateMessageOnly(*w);
        h = w->m_hWnd;
        // Signalled after h is stored, so the main thread reads a finished value once its wait
        // ends.
        SetEvent(created.get());
        // Serve sent messages until told to finish.
        HANDLE wait = finish.get();
        // WAIT_OBJECT_0 means the finish event; any input gives the next value and is pumped.
        // Without pumping, the main thread's SendMessageW calls would block, because a message
        // sent across threads is handled only when the receiving thread looks for messages.
        while (MsgWaitForMultipleObjects(1, &wait, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            testkit::PumpPending();
        }
        DestroyWindow(h);
    });
    WaitForSingleObject(created.get(), INFINITE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SendMessageW(h, WM_CUSTOM, 1, 1), 2);
    delete w;   // this thread cannot destroy the other thread's window
    EXPECT_TRUE(IsWindow(h));
    // The binding must be gone although the window is not, or the next message would reach a
    // deleted object.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    EXPECT_EQ(SendMessageW(h, WM_CUSTOM, 1, 1), 0) << "the window's own procedure answers now";
    SetEvent(finish.get());
    owner.join();
    EXPECT_FALSE(IsWindow(h));
}

// Returning -1 from WM_CREATE makes Windows destroy the new window and the creation call fail. The
// object was bound by then, as its handler ran, so the binding has to be undone again.
TEST(CWnd, FailedCreationLeavesTheObjectUnbound) {
    CRouteWnd w;
    w.failCreate = true;
    EXPECT_FALSE(CreateMessageOnly(w));
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_FALSE(w.seen.empty()) << "WM_CREATE was handled before the refusal";
}

TEST(CWnd, HandlerExceptionsStayInsideTheWindowProcedure) {
    CRouteWnd w;
    ASSERT_TRUE(CreateMessageOnly(w));
    // Windows calls the procedure, and a C++ exception must not travel through its frames. The
    // handler's failure shows up only as the result 0.
    EXPECT_EQ(w.SendMessage(WM_THROWS), 0);
    EXPECT_EQ(w.SendMessage(WM_CUSTOM, 1, 1), 2) << "the window keeps working";
}

// A parent that creates its child while it is being created itself.
class CParentWnd : public CWnd {
public:
    // Destroyed before the parent's CWnd part, so the child's window goes while the parent's still
    // exists.
    CRouteWnd child;
protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CWnd::OnCreate(cs) == -1) return -1;
        // This creation starts and ends inside the parent's own CreateEx call, so binding the
        // child must not disturb the binding of the parent.
        return child.Create(nullptr, L"child", WS_VISIBLE, CRect(0, 0, 10, 10), this, 5) ? 0 : -1;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(CWnd, NestedCreationBindsBothWindows) {
    CParentWnd parent;
    ASSERT_TRUE(CreateMessageOnly(parent));
    ASSERT_NE(parent.child.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(parent.child.m_hWnd), &parent.child);
    EXPECT_EQ(parent.GetDlgItem(5), &parent.child);
    EXPECT_EQ(parent.child.GetParent(), &parent);
    EXPECT_EQ(parent.child.GetDlgCtrlID(), 5);
    CString text;
    parent.child.GetWindowText(text);
    EXPECT_EQ(text, L"child");
    EXPECT_EQ(parent.child.SendMessage(WM_CUSTOM, 2, 2), 4);
}

}  // namespace
