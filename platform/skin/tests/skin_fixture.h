#pragma once
// What the skin tests share: skin files written into a test's own folder, and a plain window to
// attach skin windows to.
#include <windows.h>

#include <memory>
#include <string>

#include "quorguibase.h"
#include "testkit.h"

namespace skintest {

// Writes `text` as UTF-8 (the skin files' encoding).
void WriteUtf8(const std::wstring& path, const std::wstring& text);

// A skin written into a fresh folder: config.xml and, optionally, w.xml. Released at the end.
class TempSkin {
public:
    TempSkin() = default;
    ~TempSkin();
    TempSkin(const TempSkin&) = delete;
    TempSkin& operator=(const TempSkin&) = delete;
    // Writes the files and loads the skin; null when it is refused (SkinGetLastError says why).
    HSKINSTYLE Load(const std::wstring& config, const std::wstring& window = L"");
    HSKINSTYLE handle() const { return handle_; }
    const testkit::TempHome& home() const { return home_; }
private:
    testkit::TempHome home_;
    HSKINSTYLE handle_ = nullptr;
};

// A window with DefWindowProc as its procedure, hidden unless shown, destroyed with the object.
class HostWindow {
public:
    explicit HostWindow(DWORD style = WS_OVERLAPPEDWINDOW, DWORD exStyle = 0, HWND parent = nullptr);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    // The window's client area as the window draws it, over a background of (1, 2, 3).
    std::unique_ptr<testkit::DibSurface> Render() const;
    // Synthetic left-button messages at a client point.
    void Press(POINT pt) const;
    void MoveTo(POINT pt) const;
    void Release(POINT pt) const;
private:
    HWND hwnd_ = nullptr;
};

}  // namespace skintest
