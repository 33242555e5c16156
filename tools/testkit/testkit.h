#pragma once
// Helpers every test program links: bounded message pumps, a recorder window, a private home
// folder per test, and a memory DC over a 32-bit DIB section for pixel checks.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "unique_handle.h"

namespace testkit {

// Dispatches messages of this thread until `done()` holds or `timeout_ms` passes; waits on the
// message queue in between, never sleeps blindly. Returns whether `done()` held.
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 5000);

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
    bool WaitFor(UINT msg, size_t count = 1, DWORD timeout_ms = 5000);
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

// Removes a folder and everything in it; false if anything stayed.
bool RemoveTree(const std::wstring& folder);

// Reads a whole file into bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

// A memory DC over a top-down 32-bit DIB section of the given size.
class DibSurface {
public:
    DibSurface(int width, int height);
    ~DibSurface();
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC dc() const { return dc_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // The pixel as COLORREF (0x00BBGGRR); flushes GDI first.
    COLORREF Pixel(int x, int y) const;
    // Whether every pixel of the rectangle has this colour.
    bool AllPixels(const RECT& r, COLORREF colour) const;
    void Fill(COLORREF colour);
private:
    int width_;
    int height_;
    quor::unique_hdc dc_;
    quor::unique_hbitmap bitmap_;
    HGDIOBJ oldBitmap_ = nullptr;
    const DWORD* bits_ = nullptr;
};

}  // namespace testkit
