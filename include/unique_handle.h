#pragma once
// Move-only owners for Win32 handles: one template, one traits struct per handle kind.
// The owner closes its handle exactly once; copying is deleted so ownership is always explicit.
// Sockets are in unique_socket.h.
#include <windows.h>
#include <utility>

namespace quor {

template <class Traits>
class unique_handle {
public:
    using pointer = typename Traits::pointer;

    unique_handle() noexcept : h_(Traits::invalid()) {}
    explicit unique_handle(pointer h) noexcept : h_(h) {}
    ~unique_handle() { reset(); }

    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;
    unique_handle(unique_handle&& other) noexcept : h_(other.release()) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    pointer get() const noexcept { return h_; }
    bool valid() const noexcept { return h_ != Traits::invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    pointer release() noexcept { pointer h = h_; h_ = Traits::invalid(); return h; }
    void reset(pointer h = Traits::invalid()) noexcept {
        if (valid()) Traits::close(h_);
        h_ = h;
    }
    // For APIs that return a handle through an out-parameter; the old one is closed first.
    pointer* put() noexcept { reset(); return &h_; }

private:
    pointer h_;
};

struct handle_traits {            // events, threads, mutexes, semaphores, processes
    using pointer = HANDLE;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::CloseHandle(h); }
};
struct file_traits {              // CreateFile and FindFirstChangeNotification style: INVALID_HANDLE_VALUE is empty
    using pointer = HANDLE;
    static pointer invalid() { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) { ::CloseHandle(h); }
};
struct find_traits {
    using pointer = HANDLE;
    static pointer invalid() { return INVALID_HANDLE_VALUE; }
    static void close(pointer h) { ::FindClose(h); }
};
struct hkey_traits {
    using pointer = HKEY;
    static pointer invalid() { return nullptr; }
    static void close(pointer k) { ::RegCloseKey(k); }
};
template <class T>
struct gdi_traits {               // pens, brushes, fonts, bitmaps, regions
    using pointer = T;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::DeleteObject(h); }
};
struct memory_dc_traits {         // CreateCompatibleDC / CreateDC
    using pointer = HDC;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::DeleteDC(h); }
};
struct icon_traits {
    using pointer = HICON;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::DestroyIcon(h); }
};
struct module_traits {
    using pointer = HMODULE;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::FreeLibrary(h); }
};

using unique_event  = unique_handle<handle_traits>;
using unique_thread = unique_handle<handle_traits>;
using unique_kernel = unique_handle<handle_traits>;
using unique_file   = unique_handle<file_traits>;
using unique_find   = unique_handle<find_traits>;
using unique_hkey   = unique_handle<hkey_traits>;
using unique_hpen    = unique_handle<gdi_traits<HPEN>>;
using unique_hbrush  = unique_handle<gdi_traits<HBRUSH>>;
using unique_hfont   = unique_handle<gdi_traits<HFONT>>;
using unique_hbitmap = unique_handle<gdi_traits<HBITMAP>>;
using unique_hrgn    = unique_handle<gdi_traits<HRGN>>;
using unique_hdc     = unique_handle<memory_dc_traits>;
using unique_hicon   = unique_handle<icon_traits>;
using unique_hmodule = unique_handle<module_traits>;

// A window DC remembers its window, so ReleaseDC gets the right one.
class unique_window_dc {
public:
    explicit unique_window_dc(HWND hwnd) noexcept : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
    ~unique_window_dc() { if (dc_) ::ReleaseDC(hwnd_, dc_); }
    unique_window_dc(const unique_window_dc&) = delete;
    unique_window_dc& operator=(const unique_window_dc&) = delete;
    HDC get() const noexcept { return dc_; }
private:
    HWND hwnd_;
    HDC dc_;
};

// BeginPaint/EndPaint as one object for WM_PAINT handlers.
class paint_dc {
public:
    explicit paint_dc(HWND hwnd) noexcept : hwnd_(hwnd) { dc_ = ::BeginPaint(hwnd, &ps_); }
    ~paint_dc() { ::EndPaint(hwnd_, &ps_); }
    paint_dc(const paint_dc&) = delete;
    paint_dc& operator=(const paint_dc&) = delete;
    HDC get() const noexcept { return dc_; }
    const RECT& dirty() const noexcept { return ps_.rcPaint; }
private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A selection is a resource: the guard puts the previous object back. Declare the object
// before its guard so the guard is destroyed first and the object is never deleted while selected.
// A null object selects nothing (a cell without a font of its own keeps the row's).
class select_guard {
public:
    select_guard(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(obj ? ::SelectObject(dc, obj) : nullptr) {}
    ~select_guard() { if (old_ && old_ != HGDI_ERROR) ::SelectObject(dc_, old_); }
    select_guard(const select_guard&) = delete;
    select_guard& operator=(const select_guard&) = delete;
private:
    HDC dc_;
    HGDIOBJ old_;
};

// A critical section and its scoped lock.
class critical_section {
public:
    critical_section() noexcept { ::InitializeCriticalSection(&cs_); }
    ~critical_section() { ::DeleteCriticalSection(&cs_); }
    critical_section(const critical_section&) = delete;
    critical_section& operator=(const critical_section&) = delete;
    CRITICAL_SECTION* native() noexcept { return &cs_; }
private:
    CRITICAL_SECTION cs_;
};

class scoped_lock {
public:
    explicit scoped_lock(CRITICAL_SECTION* cs) noexcept : cs_(cs) { ::EnterCriticalSection(cs_); }
    explicit scoped_lock(critical_section& cs) noexcept : scoped_lock(cs.native()) {}
    ~scoped_lock() { ::LeaveCriticalSection(cs_); }
    scoped_lock(const scoped_lock&) = delete;
    scoped_lock& operator=(const scoped_lock&) = delete;
private:
    CRITICAL_SECTION* cs_;
};

// Destroy-and-null for windows: the handle can never be used after it is gone.
inline void DestroyWindowSafe(HWND* hwnd) noexcept {
    if (hwnd && *hwnd) {
        ::DestroyWindow(*hwnd);
        *hwnd = nullptr;
    }
}

}  // namespace quor
