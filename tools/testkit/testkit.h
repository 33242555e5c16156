#pragma once
// Helpers every test program links: bounded message pumps, a recorder window, a private home
// folder per test; and, through the headers included at the end, a memory DC over a 32-bit DIB
// section for pixel checks, screenshots, timer scripts for modal loops and the HTTP fixture.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "unique_handle.h"

namespace testkit {

// The bound of a wait that must succeed: it returns as soon as the thing happened, and a test
// runs beside seven others in a 32-bit guest on a loaded machine, where seconds pass unseen.
constexpr DWORD kSucceedWithinMs = 20000;

// Dispatches messages of this thread until `done()` holds or `timeout_ms` passes; waits on the
// message queue in between, never sleeps blindly. Returns whether `done()` held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = kSucceedWithinMs);

// Dispatches what is queued now and returns.
void PumpPending();

struct RecordedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden window (message-only unless a top-level hidden window is asked for) that records
// every message it receives after creation. The owner pumps.
class RecorderWindow {
public:
    explicit RecorderWindow(bool messageOnly = true);
    ~RecorderWindow();
    RecorderWindow(const RecorderWindow&) = delete;
    RecorderWindow& operator=(const RecorderWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    const std::vector<RecordedMessage>& messages() const { return messages_; }
    size_t Count(UINT msg) const;
    // Pumps until `msg` has arrived `count` times in all; false on timeout.
    bool WaitFor(UINT msg, size_t count = 1, DWORD timeout_ms = kSucceedWithinMs);
    void Clear() { messages_.clear(); }

    // Optional reply for one message (default: DefWindowProc).
    std::function<LRESULT(UINT, WPARAM, LPARAM, bool* handled)> onMessage;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
    std::vector<RecordedMessage> messages_;
};

// A fresh folder under the temporary folder, removed with everything in it on destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    // The folder with a trailing backslash.
    const std::wstring& path() const { return path_; }
    std::wstring File(const std::wstring& relative) const { return path_ + relative; }
private:
    std::wstring path_;
};

// The visible dialog-class window (a message box, a dialog from a template) of thread
// `threadId`, other than `except`; null when there is none. For steps that answer a box.
HWND FindThreadDialog(DWORD threadId, HWND except = nullptr);

// The texts of a dialog's static controls, one per line: what a message box says.
std::wstring DialogStaticTexts(HWND dialog);

// The first window of class `className` among all the descendants of `parent` (the edit field
// inside a common dialog's name box, for example); null when there is none.
HWND FindDescendant(HWND parent, const wchar_t* className);

// Removes a folder and everything in it; false if anything stayed.
bool RemoveTree(const std::wstring& folder);

// Reads a whole file into bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

// Watches a window of this thread go off screen and notes whether another window (a tip it owns)
// was still on screen at that moment. One watch at a time.
class HideWatch {
public:
    HideWatch(HWND window, HWND other);
    ~HideWatch();
    HideWatch(const HideWatch&) = delete;
    HideWatch& operator=(const HideWatch&) = delete;
    bool hidden() const { return hidden_; }
    bool otherShownThen() const { return otherShown_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    HWND window_, other_;
    HHOOK hook_ = nullptr;
    bool hidden_ = false, otherShown_ = false;
};

}  // namespace testkit

#include "dib_surface.h"
#include "http_fixture.h"
#include "screenshot.h"
#include "timer_script.h"
