/*
 * Runs whole application sessions through AfxWinMain and checks the frame, the message loop,
 * message boxes and the stored profile. In the main session CTestApp::InitInstance creates a
 * hidden CTestFrame and posts WM_START; the frame then drives itself through keys, a timer, a
 * command and a notification until it destroys its window and the loop ends. What happens on the
 * way is collected in g_trace, which outlives the frame and is read after AfxWinMain returns. The
 * remaining tests use smaller set-ups of their own.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "CFrameWnd.h"
#include "test_print.h"
#include "CWinApp.h"
#include "test_resource.h"
#include "testkit.h"

namespace {

// Private messages counted from WM_APP, so they cannot collide with system messages.
constexpr UINT WM_START = WM_APP + 20;
constexpr UINT WM_STATUS = WM_APP + 21;
constexpr UINT IDC_EDIT = 900;
constexpr UINT IDC_LIST = 901;

// What the application's frame saw, in order.
struct Trace {
    std::vector<UINT> frame;          // messages reaching the frame's handlers
    std::vector<UINT> preTranslated;  // key messages the frame's PreTranslateMessage took
    int editKeyDowns = 0;             // key-downs that reached the edit control anyway
    // Counted by the application object, not by the frame.
    LONG idleCalls = 0;
};
// Shared by the edit control, the frame and the application, so a test that reads it has to reset
// it first.
Trace g_trace;

// Counts the key-downs that reach the edit control.
class CEditProbe : public CWnd {
protected:
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
        ++g_trace.editKeyDowns;
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEditProbe, CWnd)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
public:
    CEditProbe edit;

    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (pMsg->message == WM_KEYDOWN) {
            // Recorded before the decision, so both 'Q' and 'W' are counted here while only 'W'
            // goes on to raise editKeyDowns.
            g_trace.preTranslated.push_back(pMsg->message);
            return pMsg->wParam == 'Q';   // 'Q' is taken here; other keys go on
        }
        return CFrameWnd::PreTranslateMessage(pMsg);
    }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        g_trace.frame.push_back(WM_CREATE);
        // The edit control needs the frame's window as its parent, which exists by now. Returning
        // -1 makes the creation of the frame fail as well.
        return edit.Create(L"EDIT", L"", WS_VISIBLE, CRect(0, 0, 100, 20), this, IDC_EDIT) ? 0 : -1;
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        g_trace.frame.push_back(WM_SIZE);
        CFrameWnd::OnSize(nType, cx, cy);
    }
    // The scripted session: keys, a timer, a command, a notification, a custom message, close.
    afx_msg LRESULT OnStart(WPARAM, LPARAM) {
        ::PostMessageW(edit.m_hWnd, WM_KEYDOWN, 'Q', 0);
        ::PostMessageW(edit.m_hWnd, WM_KEYDOWN, 'W', 0);
        // Windows produces WM_TIMER only when no posted message is waiting, so the two keys are
        // dealt with before the timer fires. They are posted rather than sent because a sent
        // message goes straight to the window procedure and never passes PreTranslateMessage.
        SetTimer(7, 1);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR id) {
        // Makes the timer fire once; a repeat would run the script again and spoil the recorded
        // order.
        KillTimer(id);
        g_trace.frame.push_back(WM_TIMER);
        // The command and the notification are sent, so their handlers finish inside this one and
        // the trace reads WM_TIMER, WM_COMMAND, WM_NOTIFY. WM_STATUS is posted, so the window is
        // destroyed only after this handler has returned.
        SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD_ONE, 0), 0);
        // The map entry names only a code and an id, so no list control has to exist; the edit
        // control's handle merely fills the sender field.
        NMHDR nm{edit.m_hWnd, IDC_LIST, static_cast<UINT>(NM_DBLCLK)};
        SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&nm));
        PostMessage(WM_STATUS, 1, 0);
    }
    afx_msg void OnCmdOne() { g_trace.frame.push_back(WM_COMMAND); }
    afx_msg void OnListDblClk(NMHDR*, LRESULT*) { g_trace.frame.push_back(WM_NOTIFY); }
    afx_msg LRESULT OnStatus(WPARAM, LPARAM) {
        // Recorded first, because the frame object is deleted while its window is destroyed and no
        // member may be used after that.
        g_trace.frame.push_back(WM_STATUS);
        DestroyWindow();   // the main window goes: the loop ends
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_START, &CTestFrame::OnStart)
    ON_MESSAGE(WM_STATUS, &CTestFrame::OnStatus)
    ON_COMMAND(ID_CMD_ONE, &CTestFrame::OnCmdOne)
    ON_NOTIFY(NM_DBLCLK, IDC_LIST, &CTestFrame::OnListDblClk)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
    bool makeFrame = true;
    // The title and the menu flag are copied during InitInstance, as the frame no longer exists
    // when AfxWinMain returns.
    CString frameTitle;
    bool hadMenu = false;

    BOOL InitInstance() override {
        CWinApp::InitInstance();
        if (!makeFrame) return TRUE;   // as when the login dialog is closed
        auto* frame = new CTestFrame;
        m_pMainWnd = frame;
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) return FALSE;
        frame->GetWindowText(frameTitle);
        hadMenu = ::GetMenu(frame->m_hWnd) != nullptr;
        frame->SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);   // hidden: no show
        // Posted, so the script starts only once InitInstance has returned and the message loop is
        // running.
        frame->PostMessage(WM_START);
        return TRUE;
    }
    int ExitInstance() override {
        CWinApp::ExitInstance();
        // A value other than the usual 0, so a test can tell that the program's exit code is taken
        // from here.
        return 7;
    }
    BOOL OnIdle(LONG lCount) override {
        ++g_trace.idleCalls;
        // The base's result decides whether more idle calls follow, so it is passed on unchanged.
        return CWinApp::OnIdle(lCount);
    }
};

TEST(CWinApp, FrameRoutesMessagesAndPreTranslateSeesKeysFirst) {
    g_trace = Trace{};
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_HIDE), 7);

    EXPECT_EQ(app.frameTitle, L"测试框架") << "the title is the resource string up to its first line end";
    EXPECT_TRUE(app.hadMenu);
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "the destroyed main window is forgotten";

    ASSERT_GE(g_trace.frame.size(), 2u);
    EXPECT_EQ(g_trace.frame.front(), static_cast<UINT>(WM_CREATE));
    const std::vector<UINT> tail = {WM_TIMER, WM_COMMAND, WM_NOTIFY, WM_STATUS};
    ASSERT_GE(g_trace.frame.size(), tail.size());
    // Only the first entry and the last four are fixed. WM_SIZE may come more than once between
    // them, so it is merely searched for.
    EXPECT_EQ(std::vector<UINT>(g_trace.frame.end() - 4, g_trace.frame.end()), tail);
    EXPECT_NE(std::find(g_trace.frame.begin(), g_trace.frame.end(), static_cast<UINT>(WM_SIZE)), g_trace.frame.end());

    EXPECT_EQ(g_trace.preTranslated.size(), 2u) << "both keys were offered to the frame first";
    EXPECT_EQ(g_trace.editKeyDowns, 1) << "the key the frame took never reached the edit control";
    EXPECT_GT(g_trace.idleCalls, 0);
}

// InitInstance succeeds here but leaves no main window. AfxWinMain must then return by itself,
// since nothing would ever end a loop, and still pass through ExitInstance, which supplies the 7.
TEST(CWinApp, NoMainWindowEndsTheProgramAtOnce) {
    CTestApp app;
    app.makeFrame = false;
    EXPECT_EQ(AfxWinMain(GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(L""), SW_HIDE), 7);
}

// The main frame's own class and no menu bar, chosen in PreCreateWindow.
class CBareFrame : public CFrameWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override {
        // The base fills in its defaults first; called later, it could overwrite the choices made
        // below.
        if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
        cs.lpszClass = L"mfcshimTestWnd";
        cs.hMenu = nullptr;
        cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
        return TRUE;
    }
};

TEST(CFrameWnd, PreCreateWindowChoosesClassAndMenu) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"mfcshimTestWnd";
    // The class must be registered before LoadFrame, because a window cannot be created from an
    // unknown class name. Its procedure is plain DefWindowProcW, so the binding to the frame
    // object has to come from CWnd.
    RegisterClassExW(&wc);

    auto* frame = new CBareFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, 0xCF8000));
    wchar_t cls[64] = {};
    GetClassNameW(frame->m_hWnd, cls, 64);
    EXPECT_STREQ(cls, L"mfcshimTestWnd");
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(frame->m_hWnd), frame) << "a class of the program's own is bound too";
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, L"测试框架");
    frame->DestroyWindow();   // deletes the frame
}

HWND g_messageBox = nullptr;
wchar_t g_messageBoxCaption[64];

// Window enumeration callback: FALSE stops the search at the first window of class #32770, the
// system's dialog class, which message boxes use too. A longer class name is cut to 15 characters
// and cannot match.
BOOL CALLBACK FindDialog(HWND h, LPARAM) {
    wchar_t cls[16] = {};
    GetClassNameW(h, cls, 16);
    if (lstrcmpW(cls, L"#32770") != 0) return TRUE;
    g_messageBox = h;
    return FALSE;
}

// Answers the message box that is open on this thread with OK, as a user would.
void CALLBACK AnswerMessageBox(HWND, UINT, UINT_PTR id, DWORD) {
    g_messageBox = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
    if (!g_messageBox) return;   // not up yet: the timer comes again
    // Stopped before answering, so that the box gets a single reply.
    KillTimer(nullptr, id);
    GetWindowTextW(g_messageBox, g_messageBoxCaption, 64);
    PostMessageW(g_messageBox, WM_COMMAND, IDOK, 0);
}

TEST(CWinApp, MessageBoxIsCaptionedWithTheApplicationName) {
    CWinApp app(L"行情终端");
    g_messageBoxCaption[0] = 0;
    // AfxMessageBox blocks, but the box's own message loop dispatches this timer, which lets the
    // callback answer it. With no window given, the id passed in is ignored and the returned one
    // identifies the timer.
    UINT_PTR timer = SetTimer(nullptr, 0, 20, AnswerMessageBox);
    EXPECT_EQ(AfxMessageBox(L"程序正在运行，是否关闭重新打开?", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    // Needed if the box closed without the callback's help; otherwise the timer is already gone
    // and the call has no effect.
    KillTimer(nullptr, timer);
    EXPECT_STREQ(g_messageBoxCaption, L"行情终端");
}

TEST(CWinApp, ProfileLivesUnderTheRegistryKey) {
    CWinApp app(L"mfcshim_tests");
    EXPECT_EQ(app.GetProfileInt(L"setting", L"bTray", 5), 5u) << "no registry key: defaults";
    EXPECT_FALSE(app.WriteProfileInt(L"setting", L"bTray", 1));

    app.SetRegistryKey(L"corvane_mfcshim_test");
    EXPECT_TRUE(app.WriteProfileInt(L"setting", L"bTray", 1));
    EXPECT_TRUE(app.WriteProfileString(L"setting", L"name", L"贵金属"));
    EXPECT_EQ(app.GetProfileInt(L"setting", L"bTray", 0), 1u);
    EXPECT_EQ(app.GetProfileString(L"setting", L"name"), L"贵金属");
    EXPECT_EQ(app.GetProfileString(L"setting", L"missing", L"默认"), L"默认");
    EXPECT_EQ(app.GetProfileInt(L"setting", L"name", -1), static_cast<UINT>(-1)) << "a text is not an int";

    HKEY key = nullptr;
    // Read through the plain registry API to pin the layout: Software, registry key, application
    // name, section.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\corvane_mfcshim_test\\mfcshim_tests\\setting", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);

    // A null value deletes the entry, and a null entry name, as used below, deletes the whole
    // section.
    EXPECT_TRUE(app.WriteProfileString(L"setting", L"name", nullptr));
    EXPECT_EQ(app.GetProfileString(L"setting", L"name", L"gone"), L"gone");
    EXPECT_TRUE(app.WriteProfileString(L"setting", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt(L"setting", L"bTray", 9), 9u) << "the section is gone";
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\corvane_mfcshim_test");
}

}  // namespace
