/*
 * Drives real dialogs built from templates: modal and modeless lifetimes, exchange between
 * controls and members, the error box for a bad number, an owner on another thread, and check
 * boxes in a tree. DoModal blocks until the dialog ends, so the modal tests first set up a
 * TimerScript whose steps run while the modal loop pumps. What a step sees is stored in locals and
 * checked after DoModal returns, when the window is gone. The modeless tests call Create and
 * DestroyWindow themselves and need no script.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "CDataExchange.h"
#include "test_print.h"
#include "CDialog.h"
#include "CTreeCtrl.h"
#include "test_resource.h"
#include "testkit.h"

namespace {

// A text field and a number field tied to members. The same exchange code fills the controls when
// the dialog opens and reads them back on OK, so a test sets the members before opening and checks
// them after closing.
class CValuesDlg : public CDialog {
public:
    CValuesDlg() : CDialog(IDD_VALUES) {}
    CString m_name;
    int m_count = 0;
    bool initialised = false;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        initialised = true;
        // TRUE leaves the choice of the first focused control to the dialog manager.
        return TRUE;
    }
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        // The lines run in order, so the name may already have been read into m_name when the
        // count turns out to be invalid.
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
    }
};

using testkit::TimerScript;

// Reads at most 255 characters. The buffer starts zeroed, so an empty field gives an empty string.
CString Text(HWND dlg, int id) {
    wchar_t buf[256] = {};
    GetDlgItemTextW(dlg, id, buf, 256);
    return CString(buf);
}

TEST(CDialog, ModalDialogIsFilledByDdxAndReturnsTheValues) {
    CValuesDlg dlg;
    dlg.m_name = L"黄金";
    dlg.m_count = 42;
    CString shownName, shownCount;
    TimerScript script([&] {
        HWND h = dlg.m_hWnd;
        shownName = Text(h, IDC_NAME);
        shownCount = Text(h, IDC_COUNT);
        SetDlgItemTextW(h, IDC_NAME, L"白银T+D");
        // Blanks around the number are accepted: " -7 " arrives in m_count as -7.
        SetDlgItemTextW(h, IDC_COUNT, L" -7 ");
        // Posted, not sent, so that this step has returned before the dialog handles OK and
        // closes.
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDOK)));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(shownName, L"黄金");
    EXPECT_EQ(shownCount, L"42");
    EXPECT_EQ(dlg.m_name, L"白银T+D");
    EXPECT_EQ(dlg.m_count, -7);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the dialog window is gone after DoModal";
}

TEST(CDialog, InvalidNumberIsExplainedAndKeepsTheDialogOpenOnTheField) {
    struct Case {
        // In turn: no digits at all, text after the digits, nothing entered, a value above the
        // 32-bit maximum of 2147483647, and a sign without digits.
        const wchar_t* text;
    } cases[] = {{L"abc"}, {L"12x"}, {L""}, {L"99999999999"}, {L"-"}};
    for (const Case& c : cases) {
        CValuesDlg dlg;
        dlg.m_count = 5;
        bool stillOpen = false;
        int focusAfter = 0;
        DWORD selection = 0;
        std::wstring said;
        HWND boxOwner = nullptr, dialog = nullptr;
        // The two steps overlap. The first is still waiting inside its SendMessageW when the error
        // box starts a message loop of its own, and the second step runs from that loop to answer
        // the box.
        TimerScript script({
            [&] {
                HWND h = dialog = dlg.m_hWnd;
                // The focus starts on the other field, so finding it on IDC_COUNT later shows that
                // the failed exchange moved it.
                SetFocus(GetDlgItem(h, IDC_NAME));
                SetDlgItemTextW(h, IDC_COUNT, c.text);
                // Returns once the next step has answered the message box.
                SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                stillOpen = IsWindow(h) && IsWindowVisible(h);
                focusAfter = GetDlgCtrlID(GetFocus());
                // EM_GETSEL returns the start in the low word and the end in the high word: 0 and
                // 3 for "abc", 0 and 0 for the empty text.
                selection = static_cast<DWORD>(SendDlgItemMessageW(h, IDC_COUNT, EM_GETSEL, 0, 0));
                // The rejected OK leaves the modal loop running, so the step has to cancel the
                // dialog or DoModal would not return.
                SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            },
            [&] {
                HWND box = testkit::FindThreadDialog(GetCurrentThreadId(), dlg.m_hWnd);
                // Without a box the recorded text stays empty and the comparison after DoModal
                // fails.
                if (!box) return;
                said = testkit::DialogStaticTexts(box);
                boxOwner = GetWindow(box, GW_OWNER);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            },
        });
        const std::string name = CStringA(CString(c.text)).GetString();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << name;
        EXPECT_EQ(said, L"请输入一个整数。") << name;
        EXPECT_EQ(boxOwner, dialog) << name << ": the box belongs to the dialog";
        EXPECT_TRUE(stillOpen) << name;
        EXPECT_EQ(focusAfter, IDC_COUNT) << name << ": the focus is on the field";
        const int length = static_cast<int>(wcslen(c.text));
        EXPECT_EQ(LOWORD(selection), 0) << name;
        EXPECT_EQ(HIWORD(selection), length) << name << ": the whole text is selected";
        EXPECT_EQ(dlg.m_count, 5) << name << ": a failed exchange leaves the number alone";
    }
}

// The login dialog's shape: a modeless dialog on the UI thread that keeps pumping while a worker
// thread shows modal prompts owned by it. Records whether any of its code ever ran on another
// thread.
class CUiThreadOwner : public CValuesDlg {
public:
    // Taken when the object is constructed, so the object must be created on the thread that is to
    // count as the UI thread.
    const DWORD uiThread = GetCurrentThreadId();
    // Atomic because the write, if it happens, comes from a thread other than the one that checks
    // it.
    std::atomic<bool> ranOnAnotherThread{false};
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (GetCurrentThreadId() != uiThread) ranOnAnotherThread = true;
        return CValuesDlg::PreTranslateMessage(pMsg);
    }
};

TEST(CDialog, ModalDialogOnAWorkerThreadWithAnOwnerOnTheUiThread) {
    CUiThreadOwner owner;
    ASSERT_TRUE(owner.Create(IDD_VALUES));
    owner.ShowWindow(SW_SHOW);
    // The owner is made the foreground window before the worker starts, so that the last check can
    // tell whether the prompt gave the activation back.
    owner.SetForegroundWindow();
    testkit::PumpPending();

    // What the worker's steps see while its dialog runs.
    struct Seen {
        HWND dialog = nullptr;
        DWORD dialogThread = 0;
        HWND dialogOwner = nullptr;
        // Starts as TRUE so that a step that never ran fails the check for a disabled owner.
        BOOL ownerEnabled = TRUE;
        DWORD boxThread = 0;
        HWND boxOwner = nullptr;
        std::wstring boxText;
    } seen;
    DWORD workerId = 0;
    INT_PTR result = 0;
    int count = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        // The prompt and its script are both created on the worker, so the window belongs to that
        // thread and the steps run from its modal loop.
        CValuesDlg prompt;
        prompt.m_pParentWnd = &owner;
        prompt.m_count = 1;
        TimerScript script({
            [&] {
                HWND h = seen.dialog = prompt.m_hWnd;
                seen.dialogThread = GetWindowThreadProcessId(h, nullptr);
                seen.dialogOwner = GetWindow(h, GW_OWNER);
                seen.ownerEnabled = IsWindowEnabled(owner.m_hWnd);
                SetDlgItemTextW(h, IDC_COUNT, L"abc");
                // Posted so that the error box opens from the modal loop after this step has
                // ended, and not nested inside it as in the single-threaded test.
                PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            },
            [&] {   // inside the error box the worker's dialog opened
                HWND box = testkit::FindThreadDialog(GetCurrentThreadId(), seen.dialog);
                if (!box) return;
                seen.boxThread = GetWindowThreadProcessId(box, nullptr);
                seen.boxOwner = GetWindow(box, GW_OWNER);
                seen.boxText = testkit::DialogStaticTexts(box);
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            },
            [&] {
                // The rejected "abc" left the dialog open. The same window now takes a valid
                // number, so DoModal ends with IDOK and the count goes from 1 to 12.
                SetDlgItemTextW(seen.dialog, IDC_COUNT, L"12");
                PostMessageW(seen.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            },
        });
        result = prompt.DoModal();
        count = prompt.m_count;
        // Set last, after the result and the count are stored, because the UI thread stops waiting
        // as soon as it sees it.
        done = true;
    });
    // The UI thread keeps pumping while the prompt runs, as the login dialog does.
    const bool finished = testkit::PumpUntil([&] { return done.load(); }, 30000);
    // After 30 seconds without a result the prompt is cancelled, and the next wait gives the
    // worker 5 more seconds to leave its loop.
    if (!finished && seen.dialog) PostMessageW(seen.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    testkit::PumpUntil([&] { return done.load(); }, 5000);
    if (!done) {
        worker.detach();
        FAIL() << "the worker's modal loop never ended";
    }
    worker.join();

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(seen.dialogThread, workerId) << "the thread that runs DoModal owns the dialog";
    EXPECT_EQ(seen.dialogOwner, owner.m_hWnd);
    EXPECT_FALSE(seen.ownerEnabled) << "the owner takes no input while the prompt runs";
    EXPECT_TRUE(owner.IsWindowEnabled()) << "and takes it again afterwards";
    EXPECT_EQ(seen.boxThread, workerId) << "the error box runs on the dialog's thread";
    EXPECT_EQ(seen.boxOwner, seen.dialog);
    EXPECT_EQ(seen.boxText, L"请输入一个整数。");
    EXPECT_FALSE(owner.ranOnAnotherThread) << "the owner's code runs on the UI thread only";
    // Handles activation messages still waiting in the queue before the foreground window is
    // compared.
    testkit::PumpPending();
    EXPECT_EQ(GetForegroundWindow(), owner.m_hWnd) << "the owner is active again";
    owner.DestroyWindow();
}

TEST(CDialog, EnterInAnEditBoxChoosesTheDefaultButton) {
    CValuesDlg dlg;
    dlg.m_name = L"x";
    TimerScript script([&] {
        HWND edit = GetDlgItem(dlg.m_hWnd, IDC_NAME);
        SetWindowTextW(edit, L"typed");
        // The key goes to the edit control, not to the dialog, so the modal loop's keyboard
        // handling has to turn it into the default button's command.
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, L"typed");
}

TEST(CDialog, QuitEndsTheModalLoopAndIsPostedAgain) {
    CValuesDlg dlg;
    TimerScript script([] { PostQuitMessage(3); });
    EXPECT_EQ(dlg.DoModal(), -1);
    MSG msg{};
    // PM_REMOVE also takes the message off the queue, so it cannot end a message loop in a later
    // test. The exit code 3 must survive the reposting.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the outer loop still gets WM_QUIT";
    EXPECT_EQ(msg.wParam, 3u);
}

TEST(CDialog, MissingTemplateFailsCleanly) {
    CDialog dlg(IDD_MISSING);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_FALSE(dlg.Create(IDD_MISSING));
}

TEST(CDialog, ModelessDialogLivesUntilDestroyed) {
    CValuesDlg dlg;
    dlg.m_name = L"行情";
    ASSERT_TRUE(dlg.Create(IDD_VALUES));
    ASSERT_NE(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(dlg.initialised);
    EXPECT_EQ(Text(dlg.m_hWnd, IDC_NAME), L"行情");
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_hWnd), &dlg);
    dlg.ShowWindow(SW_SHOWNA);
    // Sent, not posted, so the cancel has been handled in full when the next lines look at the
    // window.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(dlg.m_hWnd)) << "ending a modeless dialog hides it";
    EXPECT_FALSE(dlg.IsWindowVisible());
    // The handle is saved first because destroying the window clears m_hWnd.
    HWND h = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// The filter dialog's shape: a tree of check-box items bound by DDX_Control.
class CFilterDlg : public CDialog {
public:
    CFilterDlg() : CDialog(IDD_FILTER) {}
    CTreeCtrl tree;
    int clicks = 0;
    // The exchange made while the dialog is created attaches the tree object to the template's
    // control; before that, tree has no window.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TREE, tree); }
protected:
    // A zero result lets the tree go on with its default handling of the click.
    afx_msg void OnTreeClick(NMHDR*, LRESULT* result) {
        ++clicks;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFilterDlg, CDialog)
    ON_NOTIFY(NM_CLICK, IDC_TREE, &CFilterDlg::OnTreeClick)
END_MESSAGE_MAP()

TEST(CDialog, TreeWithCheckBoxesFromTheTemplate) {
    CFilterDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_FILTER));
    ASSERT_NE(dlg.tree.m_hWnd, nullptr) << "DDX_Control bound the tree";
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg.tree.m_hWnd), &dlg.tree);
    HTREEITEM all = dlg.tree.InsertItem(L"");
    HTREEITEM a = dlg.tree.InsertItem(L"A");
    HTREEITEM b = dlg.tree.InsertItem(L"白银");
    dlg.tree.SetItemData(b, 2);
    EXPECT_EQ(dlg.tree.GetCount(), 3u);
    EXPECT_EQ(dlg.tree.GetRootItem(), all);
    // Each item is inserted without a parent, so all three are root siblings in the order of the
    // calls.
    EXPECT_EQ(dlg.tree.GetNextSiblingItem(all), a);
    EXPECT_EQ(dlg.tree.GetItemText(b), L"白银");
    EXPECT_EQ(dlg.tree.GetItemData(b), 2u);
    EXPECT_FALSE(dlg.tree.GetCheck(a));
    EXPECT_TRUE(dlg.tree.SetCheck(a, TRUE));
    EXPECT_TRUE(dlg.tree.GetCheck(a));
    EXPECT_FALSE(dlg.tree.GetCheck(b));
    dlg.tree.SetCheck(a, FALSE);
    EXPECT_FALSE(dlg.tree.GetCheck(a));

    // The check box sits left of the item's text: a click there is a click on the box.
    RECT text{};
    memcpy(&text, &a, sizeof(a));   // TVM_GETITEMRECT takes the item in the rectangle
    // TRUE asks for the rectangle of the text alone and not the whole row, which makes text.left
    // the border between check box and text.
    ASSERT_TRUE(dlg.tree.SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&text)));
    UINT flags = 0;
    // Four pixels left of the text hits the state image and two pixels inside hits the text. Both
    // return the same item, so only the flags tell them apart.
    EXPECT_EQ(dlg.tree.HitTest(CPoint(text.left - 4, (text.top + text.bottom) / 2), &flags), a);
    EXPECT_TRUE(flags & TVHT_ONITEMSTATEICON);
    EXPECT_EQ(dlg.tree.HitTest(CPoint(text.left + 2, (text.top + text.bottom) / 2), &flags), a);
    EXPECT_FALSE(flags & TVHT_ONITEMSTATEICON);

    NMHDR nm{dlg.tree.m_hWnd, IDC_TREE, static_cast<UINT>(NM_CLICK)};
    // The notification is built by hand and sent to the dialog, which tests the route through the
    // message map without any mouse input.
    dlg.SendMessage(WM_NOTIFY, IDC_TREE, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(dlg.clicks, 1);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.tree.m_hWnd, nullptr) << "the control object is unbound with its window";
}

}  // namespace
