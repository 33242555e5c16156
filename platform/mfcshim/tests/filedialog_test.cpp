/*
 * Operates the system's save dialog without a user, through its accept, cancel and overwrite
 * paths. DoModal blocks, so each test first creates a WhenShown, whose timer ticks are delivered
 * by the modal loop; it looks for a window and hands it to an action once. The object must be
 * built before DoModal and outlive it. Its callbacks and deadline are static, so one object at a
 * time can wait, though the action of one may set up the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CFileDialog.h"
#include "test_print.h"
#include "testkit.h"

namespace {

// Runs `act` on the first tick at which `find` returns a window, from inside whatever modal
// loop is running then; gives up after a few seconds so a broken dialog fails the test instead
// of hanging it.
class WhenShown {
public:
    // Replaces the static callbacks, so an earlier object must have fired by now. The wait lasts
    // up to 10 seconds, checked about every 20 ms. A timer without a window gets its id from
    // SetTimer, which is why the returned value is kept for KillTimer.
    WhenShown(std::function<HWND()> find, std::function<void(HWND)> act) {
        find_ = std::move(find);
        act_ = std::move(act);
        deadline_ = GetTickCount64() + 10000;
        id_ = SetTimer(nullptr, 0, 20, &WhenShown::Tick);
    }
    // KillTimer does not withdraw a tick already queued. Emptying the callbacks makes such a tick
    // return at once and drops their references to the test's locals.
    ~WhenShown() {
        KillTimer(nullptr, id_);
        find_ = nullptr;
        act_ = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        if (!act_) return;
        HWND h = find_();
        // Once the deadline has passed, the action is called even with a null window, so it can
        // record the failure.
        if (!h && GetTickCount64() < deadline_) return;
        KillTimer(nullptr, id);
        // The timer is stopped and the action moved out before it runs, since it may itself create
        // a WhenShown. Clearing act_ after the call would wipe the callback that the new object
        // had just stored.
        auto act = std::move(act_);
        act_ = nullptr;
        act(h);
    }
    static std::function<HWND()> find_;
    static std::function<void(HWND)> act_;
    static ULONGLONG deadline_;
    UINT_PTR id_ = 0;
};
std::function<HWND()> WhenShown::find_;
std::function<void(HWND)> WhenShown::act_;
ULONGLONG WhenShown::deadline_ = 0;

// The window text of the type list is its selected entry; at most 127 characters are read.
CString ComboText(HWND dlg, int id) {
    wchar_t buf[128] = {};
    GetWindowTextW(GetDlgItem(dlg, id), buf, 128);
    return CString(buf);
}

// Label and pattern are separated by a bar, and a double bar ends the list. The dialog shows the
// label alone.
const wchar_t kFilter[] = L"图片文件(*.bmp)|*.bmp||";

TEST(CFileDialog, SaveAppendsTheDefaultExtensionAndShowsTheFilter) {
    testkit::TempHome home;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    CFileDialog dlg(FALSE, L"bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter, &owner);
    std::wstring folder = home.path().substr(0, home.path().size() - 1);
    // Only the pointer is stored, so folder has to stay alive until DoModal returns.
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    CString filterShown;
    bool ownerDisabled = false;
    WhenShown step([] { return testkit::FindThreadDialog(GetCurrentThreadId()); },
                   [&](HWND d) {
                       ASSERT_NE(d, nullptr);
                       filterShown = ComboText(d, 0x470);   // cmb1, the type list
                       ownerDisabled = !owner.IsWindowEnabled();
                       // Typed without an extension; the ".bmp" in the expected path comes from
                       // the default extension given to the constructor.
                       SetWindowTextW(testkit::FindDescendant(d, L"Edit"), L"截图一");
                       PostMessageW(d, WM_COMMAND, IDOK, 0);
                   });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(filterShown, L"图片文件(*.bmp)");
    EXPECT_TRUE(ownerDisabled) << "modal to its parent";
    EXPECT_EQ(dlg.GetPathName(), CString(home.File(L"截图一.bmp").c_str()));
    EXPECT_EQ(dlg.GetFileName(), L"截图一.bmp");
}

TEST(CFileDialog, CancelReturnsIdCancel) {
    CFileDialog dlg(FALSE, L"bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    WhenShown step([] { return testkit::FindThreadDialog(GetCurrentThreadId()); },
                   [](HWND d) { PostMessageW(d, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Naming an existing file asks first; "no" keeps the dialog open, "yes" takes the file.
TEST(CFileDialog, OverwritePromptGuardsAnExistingFile) {
    testkit::TempHome home;
    std::wstring existing = home.File(L"old.bmp");
    HANDLE f = CreateFileW(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);

    for (int answer : {IDNO, IDYES}) {
        CFileDialog dlg(FALSE, L"bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
        HWND fileDlg = nullptr;
        bool asked = false;
        bool stillOpenAfterNo = false;
        // The prompt is a message box owned by the file dialog.
        std::unique_ptr<WhenShown> prompt;
        WhenShown step([] { return testkit::FindThreadDialog(GetCurrentThreadId()); },
                       [&](HWND d) {
                           fileDlg = d;
                           SetWindowTextW(testkit::FindDescendant(d, L"Edit"), existing.c_str());
                           // Set up before OK is posted, so that the search is already running
                           // when the prompt opens. It looks for a dialog owned by the file dialog
                           // and so does not find the file dialog itself.
                           prompt.reset(new WhenShown(
                               [&] { return testkit::FindThreadDialog(GetCurrentThreadId(), fileDlg); },
                               [&](HWND box) {
                                   asked = box != nullptr;
                                   if (!box) return;
                                   // Sent, so the box has handled the answer before the next lines
                                   // check whether the file dialog is still visible.
                                   SendMessageW(box, WM_COMMAND, answer, 0);
                                   if (answer == IDNO) {
                                       stillOpenAfterNo = IsWindowVisible(fileDlg) != FALSE;
                                       // After "no" the file dialog keeps running, and this cancel
                                       // is what lets DoModal return.
                                       PostMessageW(fileDlg, WM_COMMAND, IDCANCEL, 0);
                                   }
                               }));
                           PostMessageW(d, WM_COMMAND, IDOK, 0);
                       });
        INT_PTR result = dlg.DoModal();
        EXPECT_TRUE(asked) << answer;
        if (answer == IDNO) {
            EXPECT_TRUE(stillOpenAfterNo);
            EXPECT_EQ(result, IDCANCEL);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dlg.GetPathName(), CString(existing.c_str()));
        }
    }
}

}  // namespace
