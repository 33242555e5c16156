/*
 * Puts skin text on disk for loading and drives a bare window through synchronous messages. Load
 * writes the files before it calls LoadStyleW, and keeps the handle for the next Load or the
 * destructor to release. Painting and mouse input go through SendMessageW, so their effects can be
 * checked on return.
 */
#include "skin_fixture.h"

#include <gtest/gtest.h>

namespace skintest {

void WriteUtf8(const std::wstring& path, const std::wstring& text) {
    // The first call only measures: L"é" is one wide character but gives n = 2. Passing the length
    // leaves the terminator out.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &bytes[0], n, nullptr, nullptr);
    quor::unique_file f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f.valid());
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(f.get(), bytes.data(), (DWORD)bytes.size(), &written, nullptr));
}

TempSkin::~TempSkin() { ReleaseStyle(handle_); }

HSKINSTYLE TempSkin::Load(const std::wstring& config, const std::wstring& window) {
    ReleaseStyle(handle_);
    WriteUtf8(home_.File(L"config.xml"), config);
    // An empty window text leaves any w.xml from an earlier Load in place.
    if (!window.empty()) WriteUtf8(home_.File(L"w.xml"), window);
    handle_ = LoadStyleW(home_.File(L"config.xml").c_str());
    return handle_;
}

HostWindow::HostWindow(DWORD style, DWORD exStyle, HWND parent) {
    static bool registered = false;
    // The class name can be registered only once per module; a failed attempt leaves the flag
    // false, so the next window retries.
    if (!registered) {
        WNDCLASSEXW wc = {sizeof wc};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"skin_test_host";
        registered = ::RegisterClassExW(&wc) != 0;
    }
    hwnd_ = ::CreateWindowExW(exStyle, L"skin_test_host", L"", style, 0, 0, 300, 200, parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
}

HostWindow::~HostWindow() { quor::DestroyWindowSafe(&hwnd_); }

std::unique_ptr<testkit::DibSurface> HostWindow::Render() const {
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    auto dib = std::make_unique<testkit::DibSurface>(client.right, client.bottom);
    // Pixels still at this colour were not painted by the window.
    dib->Fill(RGB(1, 2, 3));
    ::SendMessageW(hwnd_, WM_PRINTCLIENT, (WPARAM)dib->dc(), PRF_CLIENT);
    return dib;
}

void HostWindow::Press(POINT pt) const { ::SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
void HostWindow::MoveTo(POINT pt) const { ::SendMessageW(hwnd_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
void HostWindow::Release(POINT pt) const { ::SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y)); }

}  // namespace skintest
