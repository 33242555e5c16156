// quorScreenCapture.exe end to end, as a user works it: a known pattern on the screen, the
// program started as its own process, real mouse and keyboard input, and the results read back
// from the saved file and the clipboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dib_view.h"
#include "input.h"
#include "quormessages.h"
#include "resource.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

const int kCellW = 160;
const int kCellH = 128;

// Every cell of the pattern has its own colour, so an area read from the wrong place, or
// upside down, cannot match.
COLORREF PatternColour(int x, int y) {
    const int cx = x / kCellW;
    const int cy = y / kCellH;
    return RGB(20 + 29 * (cx % 8), 40 + 23 * (cy % 8), 230 - 11 * (cx % 8) - 7 * (cy % 8));
}

COLORREF Grey(COLORREF c) {
    const int mean = (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
    return RGB(mean, mean, mean);
}

LRESULT CALLBACK PatternProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        quor::paint_dc dc(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        for (int y = 0; y < rc.bottom; y += kCellH) {
            for (int x = 0; x < rc.right; x += kCellW) {
                quor::unique_hbrush brush(CreateSolidBrush(PatternColour(x, y)));
                RECT cell{x, y, x + kCellW, y + kCellH};
                FillRect(dc.get(), &cell, brush.get());
            }
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The whole screen as it shows now.
std::unique_ptr<testkit::DibSurface> GrabScreen() {
    const int w = GetSystemMetrics(SM_CXSCREEN);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    auto surface = std::make_unique<testkit::DibSurface>(w, h);
    quor::unique_window_dc screen(nullptr);
    BitBlt(surface->dc(), 0, 0, w, h, screen.get(), 0, 0, SRCCOPY);
    return surface;
}

// A full-screen window painted with the pattern, under everything the test starts.
class PatternScreen {
public:
    PatternScreen() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PatternProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"capture_test_pattern";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, wc.hInstance, nullptr);
        UpdateWindow(hwnd_);
    }
    ~PatternScreen() { quor::DestroyWindowSafe(&hwnd_); }
    // Waits until the screen really shows the pattern (the display is updated asynchronously).
    bool Shown() {
        return testkit::PumpUntil([] {
            auto s = GrabScreen();
            // Away from the top-left corner, where Wine without a system tray shows tray icons.
            return s->Pixel(300, 300) == PatternColour(300, 300) && s->Pixel(1000, 900) == PatternColour(1000, 900);
        });
    }

private:
    HWND hwnd_ = nullptr;
};

struct FoundWindow {
    DWORD pid;
    const wchar_t* cls;
    HWND owner;   // null: any
    HWND found;
};

// A visible top-level window of a process by class (and owner).
HWND FindProcessWindow(DWORD pid, const wchar_t* cls, HWND owner = nullptr) {
    FoundWindow f{pid, cls, owner, nullptr};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* f = reinterpret_cast<FoundWindow*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            wchar_t cls[64] = {};
            GetClassNameW(h, cls, 64);
            if (pid != f->pid || wcscmp(cls, f->cls) != 0 || !IsWindowVisible(h)) return TRUE;
            if (f->owner && GetWindow(h, GW_OWNER) != f->owner) return TRUE;
            f->found = h;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// The capture program as a process of its own.
class CaptureProgram {
public:
    CaptureProgram() = default;
    CaptureProgram(const CaptureProgram&) = delete;
    CaptureProgram& operator=(const CaptureProgram&) = delete;
    ~CaptureProgram() {
        if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.get(), 99);
    }

    bool Start() {
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring exe(self);
        exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"quorScreenCapture.exe";
        std::wstring command = L"\"" + exe + L"\"";
        // The program runs once per session: let a copy an earlier test closed finish going away
        // first, or the new one would leave at once in its favour.
        testkit::PumpUntil([] { return FindWindowW(L"SCREENCAPTURE", nullptr) == nullptr; }, 10000);
        STARTUPINFOW si{sizeof si};
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            return false;
        }
        CloseHandle(pi.hThread);
        process_.reset(pi.hProcess);
        pid_ = pi.dwProcessId;
        return true;
    }
    // Starts the program and waits for its capture to be up.
    bool StartCapture() { return Start() && WaitShown(); }
    bool WaitShown() {
        return testkit::PumpUntil([&] { return Window() != nullptr; }, 15000);
    }
    bool WaitHidden() {
        return testkit::PumpUntil([&] { return Window() == nullptr; });
    }
    HWND Window() const { return FindProcessWindow(pid_, L"SCREENCAPTURE"); }
    HWND Dialog(HWND owner = nullptr) const { return FindProcessWindow(pid_, L"#32770", owner); }
    bool Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
    // Waits for the program to end; its exit code, or -1 when it is still running.
    long WaitExit(DWORD timeoutMs = 10000) {
        if (!testkit::PumpUntil([&] { return !Running(); }, timeoutMs)) return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_.get(), &code);
        return static_cast<long>(code);
    }
    DWORD pid() const { return pid_; }

private:
    quor::unique_kernel process_;
    DWORD pid_ = 0;
};

// Drags an area and waits for the buttons under it.
bool Drag(const CaptureProgram& program, POINT from, POINT to) {
    input::MoveTo(from.x, from.y);
    input::Button(MOUSEEVENTF_LEFTDOWN, from.x, from.y);
    input::MoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
    input::MoveTo(to.x, to.y);
    input::Button(MOUSEEVENTF_LEFTUP, to.x, to.y);
    return testkit::PumpUntil([&] {
        HWND w = program.Window();
        return w && GetDlgItem(w, IDC_BTN_FINISH) && IsWindowVisible(GetDlgItem(w, IDC_BTN_FINISH));
    });
}

void ClickButton(const CaptureProgram& program, int id) {
    RECT rc{};
    GetWindowRect(GetDlgItem(program.Window(), id), &rc);
    input::Click((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

// Types a path into the program's Save As dialog (its only edit field) and presses OK.
bool ChooseFile(HWND dialog, const std::wstring& path) {
    HWND edit = testkit::FindDescendant(dialog, L"Edit");
    if (!edit) return false;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    return PostMessageW(dialog, WM_COMMAND, IDOK, 0) != FALSE;
}

// Where a few drags of the tests go: across cell borders, so every offset error shows.
const RECT kArea{150, 120, 490, 390};   // 340 x 270

// Checks every pixel of a DIB against the pattern at the area.
void ExpectAreaOfPattern(const DibView& dib, const RECT& area) {
    ASSERT_EQ(dib.width, area.right - area.left);
    ASSERT_EQ(dib.height, area.bottom - area.top);
    int wrong = 0;
    for (int y = 0; y < dib.height && wrong < 5; ++y) {
        for (int x = 0; x < dib.width && wrong < 5; ++x) {
            const COLORREF want = PatternColour(area.left + x, area.top + y);
            if (dib.Pixel(x, y) != want) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << dib.Pixel(x, y) << " want " << want;
                ++wrong;
            }
        }
    }
}

void PutTextOnClipboard(const wchar_t* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(mem), text, bytes);
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
    CloseClipboard();
}

bool ClipboardHasBitmap() { return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB); }

// The clipboard's bitmap as a packed DIB.
std::string ClipboardDib() {
    std::string bytes;
    if (!OpenClipboard(nullptr)) return bytes;
    if (HANDLE h = GetClipboardData(CF_DIB)) {
        const void* p = GlobalLock(h);
        if (p) bytes.assign(static_cast<const char*>(p), GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return bytes;
}

void ExpectClipboardHoldsArea(const RECT& area) {
    const std::string dib = ClipboardDib();
    DibView view;
    ASSERT_TRUE(view.Parse(reinterpret_cast<const uint8_t*>(dib.data()), dib.size())) << "a bitmap on the clipboard";
    ExpectAreaOfPattern(view, area);
}

class CaptureProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pattern_.Shown()); }
    PatternScreen pattern_;
};

TEST_F(CaptureProgramTest, TheGreyScreenFollowsTheFormulaAndTheSelectionShowsInColour) {
    CaptureProgram program;
    ASSERT_TRUE(program.StartCapture());
    // One pixel in the middle of every cell: a table of 64 colours and their greys. The window
    // reaches the display in parts, so wait for the whole of it first.
    std::unique_ptr<testkit::DibSurface> shown;
    auto allGrey = [&] {
        shown = GrabScreen();
        for (int y = kCellH / 2; y < shown->height(); y += kCellH)
            for (int x = kCellW / 2; x < shown->width(); x += kCellW)
                if (shown->Pixel(x, y) != Grey(PatternColour(x, y))) return false;
        return true;
    };
    testkit::PumpUntil(allGrey);
    for (int y = kCellH / 2; y < shown->height(); y += kCellH)
        for (int x = kCellW / 2; x < shown->width(); x += kCellW)
            EXPECT_EQ(shown->Pixel(x, y), Grey(PatternColour(x, y))) << x << "," << y;

    ASSERT_TRUE(Drag(program, {kArea.left, kArea.top}, {kArea.right, kArea.bottom}));
    // The drag passes through a smaller area first, and the display takes the final one in
    // parts: wait until both far corners show the colour.
    auto inColour = [&](int x, int y) { return shown->Pixel(x, y) == PatternColour(x, y); };
    testkit::PumpUntil([&] {
        shown = GrabScreen();
        return inColour(kArea.left + 5, kArea.top + 5) && inColour(kArea.right - 5, kArea.bottom - 5);
    });
    EXPECT_EQ(shown->Pixel(kArea.left + 5, kArea.top + 5), PatternColour(kArea.left + 5, kArea.top + 5));
    EXPECT_EQ(shown->Pixel(kArea.right - 5, kArea.bottom - 5), PatternColour(kArea.right - 5, kArea.bottom - 5));
    EXPECT_EQ(shown->Pixel(kArea.left, kArea.top + 40), RGB(0xC8, 0xC8, 0xC8)) << "the outline";
    EXPECT_EQ(shown->Pixel(kArea.left - 3, kArea.top + 40), Grey(PatternColour(kArea.left - 3, kArea.top + 40)));
    EXPECT_EQ(shown->Pixel(kArea.right + 3, kArea.top + 40), Grey(PatternColour(kArea.right + 3, kArea.top + 40)));

    // The buttons under the larger corner: cancel, save, finish from the right edge back.
    RECT finish{}, cancel{};
    GetWindowRect(GetDlgItem(program.Window(), IDC_BTN_FINISH), &finish);
    GetWindowRect(GetDlgItem(program.Window(), IDC_BTN_CANCEL), &cancel);
    EXPECT_EQ(finish.right, kArea.right);
    EXPECT_EQ(finish.top, kArea.bottom + 2);
    EXPECT_EQ(cancel.left, kArea.right - 190);

    input::Chord({VK_ESCAPE});
    EXPECT_EQ(program.WaitExit(), 0);
}

TEST_F(CaptureProgramTest, SaveWritesTheAreaAsABmpFile) {
    testkit::TempHome home;
    // Dragged up and to the left: the same area.
    CaptureProgram program;
    ASSERT_TRUE(program.StartCapture());
    ASSERT_TRUE(Drag(program, {kArea.right, kArea.bottom}, {kArea.left, kArea.top}));
    ClickButton(program, IDC_BTN_SAVE);
    HWND dialog = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (dialog = program.Dialog()) != nullptr; }, 15000));
    const std::wstring path = home.File(L"截图");   // the dialog adds ".bmp"
    ASSERT_TRUE(ChooseFile(dialog, path));
    EXPECT_EQ(program.WaitExit(15000), 0) << "saving ends the program";

    const std::string file = testkit::ReadFileBytes(path + L".bmp");
    ASSERT_GT(file.size(), 54u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    DibView dib;
    ASSERT_TRUE(dib.Parse(reinterpret_cast<const uint8_t*>(file.data()) + 14, file.size() - 14));
    ExpectAreaOfPattern(dib, kArea);
}

TEST_F(CaptureProgramTest, EnterCopiesAndStaysHiddenUntilCtrlShiftD) {
    PutTextOnClipboard(L"之前");
    CaptureProgram program;
    ASSERT_TRUE(program.StartCapture());
    ASSERT_TRUE(Drag(program, {kArea.left, kArea.top}, {kArea.right, kArea.bottom}));
    input::Chord({VK_RETURN});
    ASSERT_TRUE(program.WaitHidden());
    ExpectClipboardHoldsArea(kArea);
    EXPECT_TRUE(program.Running()) << "a copy by Enter keeps the program";

    // The user sees the screen again before asking for the next capture.
    ASSERT_TRUE(pattern_.Shown());
    input::Chord({VK_CONTROL, VK_SHIFT, 'D'});
    ASSERT_TRUE(program.WaitShown()) << "the next capture";
    // A fresh capture: nothing selected, so no buttons yet.
    EXPECT_EQ(GetDlgItem(program.Window(), IDC_BTN_FINISH), nullptr);
    // Reversed this time, to the same area.
    ASSERT_TRUE(Drag(program, {kArea.right, kArea.top}, {kArea.left, kArea.bottom}));
    input::Chord({VK_RETURN});
    ASSERT_TRUE(program.WaitHidden());
    ExpectClipboardHoldsArea(kArea);

    // Hidden, the program keeps its notification-area icon, whose menu offers 退出: a right
    // click on the icon, then a click on the menu's only item.
    // On a loaded machine the menu can miss its first chance (the keys of the capture are still
    // being handled, or the display takes the menu away again before the click reaches it); a
    // user would right-click again, and so does the test, a few times at most.
    bool menuSeen = false;
    long exitCode = -1;
    for (int attempt = 0; attempt < 3 && exitCode == -1; ++attempt) {
        PostMessageW(FindWindowW(L"SCREENCAPTURE", nullptr), WM_TRAY_NOTIFY, 1, WM_RBUTTONUP);
        HWND menu = nullptr;
        if (!testkit::PumpUntil([&] { return (menu = FindProcessWindow(program.pid(), L"#32768")) != nullptr; }, 4000))
            continue;
        menuSeen = true;
        RECT item{};
        GetWindowRect(menu, &item);
        input::Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        exitCode = program.WaitExit(4000);
    }
    if (exitCode == -1) exitCode = program.WaitExit(2000);
    ASSERT_TRUE(menuSeen) << "the icon's menu never came up";
    EXPECT_EQ(exitCode, 0) << "退出 in the icon's menu ends the program";
}

TEST_F(CaptureProgramTest, FinishAndDoubleClickCopyAndEnd) {
    const RECT area{330, 270, 610, 530};
    for (bool doubleClick : {false, true}) {
        PutTextOnClipboard(L"之前");
        CaptureProgram program;
        ASSERT_TRUE(program.StartCapture());
        ASSERT_TRUE(Drag(program, {area.left, area.top}, {area.right, area.bottom}));
        if (doubleClick) {
            input::Click(area.left + 40, area.top + 40);
            input::Click(area.left + 40, area.top + 40);
        } else {
            ClickButton(program, IDC_BTN_FINISH);
        }
        EXPECT_EQ(program.WaitExit(), 0) << doubleClick;
        ExpectClipboardHoldsArea(area);
    }
}

TEST_F(CaptureProgramTest, EscCtrlAltQAndCancelEndWithNothingWritten) {
    enum How { kEsc, kCtrlAltQ, kCancel, kEscBeforeAnySelection };
    for (How how : {kEsc, kCtrlAltQ, kCancel, kEscBeforeAnySelection}) {
        PutTextOnClipboard(L"之前");
        CaptureProgram program;
        ASSERT_TRUE(program.StartCapture()) << how;
        if (how == kEscBeforeAnySelection) {
            input::Chord({VK_RETURN});
            testkit::PumpPending();
            EXPECT_NE(program.Window(), nullptr) << "Enter without a selection does nothing";
        } else {
            ASSERT_TRUE(Drag(program, {300, 300}, {500, 450}));
        }
        switch (how) {
        case kEsc:
        case kEscBeforeAnySelection: input::Chord({VK_ESCAPE}); break;
        case kCtrlAltQ: input::Chord({VK_CONTROL, VK_MENU, 'Q'}); break;
        case kCancel: ClickButton(program, IDC_BTN_CANCEL); break;
        }
        EXPECT_EQ(program.WaitExit(), 0) << how;
        EXPECT_FALSE(ClipboardHasBitmap()) << how;
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << how;
    }
}

TEST_F(CaptureProgramTest, ASecondStartHandsOverToTheRunningOne) {
    CaptureProgram first;
    ASSERT_TRUE(first.StartCapture());
    CaptureProgram second;
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.WaitExit(), 0) << "during a capture a second start ends at once";
    EXPECT_TRUE(first.Running());
    EXPECT_NE(first.Window(), nullptr);

    ASSERT_TRUE(Drag(first, {kArea.left, kArea.top}, {kArea.right, kArea.bottom}));
    input::Chord({VK_RETURN});
    ASSERT_TRUE(first.WaitHidden());
    CaptureProgram third;
    ASSERT_TRUE(third.Start());
    EXPECT_EQ(third.WaitExit(), 0);
    EXPECT_TRUE(first.WaitShown()) << "a start while the first is hidden brings up its next capture";
    input::Chord({VK_ESCAPE});
    EXPECT_EQ(first.WaitExit(), 0);
}

TEST_F(CaptureProgramTest, AFailedSaveSaysSoAndKeepsTheCapture) {
    testkit::TempHome home;
    const std::wstring path = home.File(L"占用.bmp");
    // Held open without sharing: the program cannot replace it.
    quor::unique_file holder(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(holder);

    CaptureProgram program;
    ASSERT_TRUE(program.StartCapture());
    ASSERT_TRUE(Drag(program, {kArea.left, kArea.top}, {kArea.right, kArea.bottom}));
    ClickButton(program, IDC_BTN_SAVE);
    HWND dialog = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (dialog = program.Dialog(program.Window())) != nullptr; }, 15000));
    ASSERT_TRUE(ChooseFile(dialog, path));
    // The file exists: the dialog asks first.
    HWND prompt = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (prompt = program.Dialog(dialog)) != nullptr; }));
    PostMessageW(prompt, WM_COMMAND, IDYES, 0);

    // The program's own message, over the capture, which stays as it was.
    HWND message = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        message = program.Dialog(program.Window());
        return message && message != dialog;
    }));
    PostMessageW(message, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(testkit::PumpUntil([&] { return !IsWindow(message); }));
    EXPECT_TRUE(program.Running());
    ASSERT_NE(program.Window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(program.Window(), IDC_BTN_SAVE))) << "the selection and its buttons stay";
    input::Chord({VK_ESCAPE});
    EXPECT_EQ(program.WaitExit(), 0);
    holder.reset();
    EXPECT_EQ(testkit::ReadFileBytes(path), "");
}

}  // namespace
