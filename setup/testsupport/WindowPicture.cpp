/*
 * Renders a window into a 32-bit memory bitmap and encodes that as a PNG through WIC. Both public
 * functions share one routine: one mode asks the window and its visible direct children to paint
 * themselves through messages, the other copies pixels from the window's device context. The alpha
 * bytes are then forced opaque and the buffer goes to the encoder, whose success becomes the
 * return value.
 */
#include "WindowPicture.h"

#include <wincodec.h>

#include <vector>

namespace {
template <class T>
struct Com {
    T* p = nullptr;
    ~Com() { if (p) p->Release(); }
};
}  // namespace

namespace {
bool WritePng(const void* bits, int width, int height, const wchar_t* path);

bool Save(HWND hwnd, const wchar_t* path, bool fromScreen) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return false;
    BITMAPINFO bi = {};
    // The negative height makes the rows run top-down, the order WritePixels expects.
    bi.bmiHeader = {sizeof bi.bmiHeader, width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        ::DeleteDC(dc);
        return false;
    }
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    if (fromScreen) {
        HDC window = ::GetDC(hwnd);
        ::BitBlt(dc, 0, 0, width, height, window, 0, 0, SRCCOPY);
        ::ReleaseDC(hwnd, window);
    } else {
        ::SendMessageW(hwnd, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
    }
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (fromScreen || !::IsWindowVisible(child)) continue;
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, hwnd, (POINT*)&r, 2);
        // Moving the origin lets the child draw from its own (0,0) and still land at its place;
        // SaveDC and RestoreDC keep the shift from reaching the next child.
        int saved = ::SaveDC(dc);
        ::SetViewportOrgEx(dc, r.left, r.top, nullptr);
        ::SendMessageW(child, WM_PRINT, (WPARAM)dc, PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
        ::RestoreDC(dc, saved);
    }
    ::GdiFlush();
    DWORD* pixels = static_cast<DWORD*>(bits);
    // GDI drawing generally leaves the alpha byte at zero, which would make the PNG transparent.
    for (long i = 0; i < (long)width * height; ++i) pixels[i] |= 0xFF000000;
    bool ok = WritePng(bits, width, height, path);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return ok;
}

bool WritePng(const void* bits, int width, int height, const wchar_t* path) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT hr;
    {
        // The inner scope releases these before CoUninitialize runs. After the first failed call
        // the remaining steps are skipped and its code is kept.
        Com<IWICImagingFactory> factory;
        Com<IWICStream> stream;
        Com<IWICBitmapEncoder> encoder;
        Com<IWICBitmapFrameEncode> frame;
        hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                (void**)&factory.p);
        if (SUCCEEDED(hr)) hr = factory.p->CreateStream(&stream.p);
        if (SUCCEEDED(hr)) hr = stream.p->InitializeFromFilename(path, GENERIC_WRITE);
        if (SUCCEEDED(hr)) hr = factory.p->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder.p);
        if (SUCCEEDED(hr)) hr = encoder.p->Initialize(stream.p, WICBitmapEncoderNoCache);
        if (SUCCEEDED(hr)) hr = encoder.p->CreateNewFrame(&frame.p, nullptr);
        if (SUCCEEDED(hr)) hr = frame.p->Initialize(nullptr);
        if (SUCCEEDED(hr)) hr = frame.p->SetSize(width, height);
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        if (SUCCEEDED(hr)) hr = frame.p->SetPixelFormat(&format);
        // The rows are unpadded: a 100 by 50 picture has a stride of 400 bytes and a buffer of
        // 20000.
        if (SUCCEEDED(hr)) hr = frame.p->WritePixels(height, width * 4, width * 4 * height, (BYTE*)bits);
        if (SUCCEEDED(hr)) hr = frame.p->Commit();
        if (SUCCEEDED(hr)) hr = encoder.p->Commit();
    }
    ::CoUninitialize();
    return SUCCEEDED(hr);
}
}  // namespace

bool SaveWindowPng(HWND hwnd, const wchar_t* path) { return Save(hwnd, path, false); }
bool SaveScreenPng(HWND hwnd, const wchar_t* path) { return Save(hwnd, path, true); }
