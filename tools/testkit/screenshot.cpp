#include "screenshot.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstdlib>

#include "unique_com.h"

namespace testkit {

namespace {

HRESULT CreateWicFactory(IWICImagingFactory** out) {
    return ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(out));
}

// A rectangle of the screen in picture coordinates (the picture's top-left corner at `origin`).
RECT ToPicture(RECT r, POINT origin) {
    ::OffsetRect(&r, -origin.x, -origin.y);
    return r;
}

// Sends WM_PRINT with `flags` with the DC's origin at `area`'s top-left corner and drawing
// clipped to `area` within `clip` (both in picture coordinates). The clip matters: the default
// erase fills the DC's whole clip box, which on a memory DC is the whole picture. Each call
// gets a fresh DC state, since a window may leave a clip region or a changed origin behind.
void PrintInto(HDC dc, HWND window, const RECT& area, const RECT& clip, LPARAM flags) {
    RECT visible{};
    if (!::IntersectRect(&visible, &area, &clip)) return;
    int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, visible.left, visible.top, visible.right, visible.bottom);
    ::SetViewportOrgEx(dc, area.left, area.top, nullptr);
    ::SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
    ::RestoreDC(dc, saved);
}

// Draws one window at its place in the picture, then its children from the bottom of the z-order
// up, so that each child covers its parent and the siblings below it, each clipped to its
// parent's client area as on the screen. The frame and the client area are printed apart, each
// at its own origin, so the picture does not depend on how the default WM_PRINT places the
// client area inside the frame.
void PrintTree(HDC dc, HWND window, POINT origin, const RECT& clip, bool withFrame) {
    if (withFrame) {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        PrintInto(dc, window, ToPicture(frame, origin), clip, PRF_NONCLIENT);
    }
    RECT client{};
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    client = ToPicture(client, origin);
    PrintInto(dc, window, client, clip, PRF_CLIENT | PRF_ERASEBKGND);

    RECT inner{};
    if (!::IntersectRect(&inner, &client, &clip)) return;
    HWND first = ::GetWindow(window, GW_CHILD);
    if (!first) return;
    // WS_VISIBLE of the child itself, not IsWindowVisible: a hidden test window's children count.
    for (HWND child = ::GetWindow(first, GW_HWNDLAST); child; child = ::GetWindow(child, GW_HWNDPREV))
        if (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) PrintTree(dc, child, origin, inner, true);
}

}  // namespace

std::unique_ptr<DibSurface> CaptureWindow(HWND hwnd, ShotArea area, HWND overlay) {
    if (!::IsWindow(hwnd)) return nullptr;
    const bool wholeWindow = area == ShotArea::kWindow;
    RECT r{};
    if (wholeWindow) {
        ::GetWindowRect(hwnd, &r);
    } else {
        ::GetClientRect(hwnd, &r);
        ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    }
    if (r.right <= r.left || r.bottom <= r.top) return nullptr;
    auto image = std::make_unique<DibSurface>(r.right - r.left, r.bottom - r.top);
    if (!image->bits()) return nullptr;
    image->Fill(RGB(0, 0, 0));
    const POINT origin = {r.left, r.top};
    const RECT all = {0, 0, image->width(), image->height()};
    PrintTree(image->dc(), hwnd, origin, all, wholeWindow);
    if (overlay && ::IsWindow(overlay)) PrintTree(image->dc(), overlay, origin, all, true);
    ::GdiFlush();
    return image;
}

bool SavePng(const DibSurface& image, const std::wstring& path) {
    if (!image.bits() || image.width() <= 0 || image.height() <= 0) return false;
    // GDI leaves the alpha byte undefined (mostly 0); the file is opaque.
    const UINT stride = (UINT)image.width() * 4;
    const UINT size = stride * (UINT)image.height();
    std::unique_ptr<BYTE[]> pixels(new BYTE[size]);
    const DWORD* in = image.bits();
    for (UINT i = 0; i < size / 4; ++i) {
        DWORD v = in[i] | 0xFF000000u;
        memcpy(pixels.get() + (size_t)i * 4, &v, 4);
    }

    quor::com_apartment com;   // WIC is a COM library; any apartment serves
    quor::unique_com<IWICImagingFactory> factory;
    quor::unique_com<IWICStream> stream;
    quor::unique_com<IWICBitmapEncoder> encoder;
    quor::unique_com<IWICBitmapFrameEncode> frame;
    HRESULT hr = CreateWicFactory(factory.put());
    if (SUCCEEDED(hr)) hr = factory->CreateStream(stream.put());
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.put(), nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize((UINT)image.width(), (UINT)image.height());
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = frame->WritePixels((UINT)image.height(), stride, size, pixels.get());
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    return SUCCEEDED(hr);
}

std::unique_ptr<DibSurface> LoadPng(const std::wstring& path) {
    quor::com_apartment com;   // WIC is a COM library; any apartment serves
    quor::unique_com<IWICImagingFactory> factory;
    quor::unique_com<IWICBitmapDecoder> decoder;
    quor::unique_com<IWICBitmapFrameDecode> frame;
    quor::unique_com<IWICFormatConverter> converter;
    HRESULT hr = CreateWicFactory(factory.put());
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                decoder.put());
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
    UINT width = 0, height = 0;
    if (SUCCEEDED(hr)) hr = frame->GetSize(&width, &height);
    // Bounded so that a damaged header cannot ask for an absurd surface.
    if (SUCCEEDED(hr) && (width == 0 || height == 0 || width > 16384 || height > 16384)) hr = E_FAIL;
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return nullptr;
    auto image = std::make_unique<DibSurface>((int)width, (int)height);
    if (!image->bits()) return nullptr;
    ::GdiFlush();
    const UINT stride = width * 4;
    hr = converter->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(image->bits()));
    return SUCCEEDED(hr) ? std::move(image) : nullptr;
}

bool SaveScreenshot(HWND hwnd, const std::wstring& path, ShotArea area, HWND overlay) {
    auto image = CaptureWindow(hwnd, area, overlay);
    return image && SavePng(*image, path);
}

bool SaveDocsScreenshot(HWND hwnd, const std::wstring& name, ShotArea area, HWND overlay) {
    auto image = CaptureWindow(hwnd, area, overlay);
    if (!image) return false;
    const wchar_t* folder = _wgetenv(L"CORVANE_SCREENS_DIR");
    if (!folder || !*folder) return true;
    std::wstring path = folder;
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return SavePng(*image, path + name + L".png");
}

}  // namespace testkit
