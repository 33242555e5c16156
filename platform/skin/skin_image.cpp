// BMP and PNG files decoded through WIC into premultiplied 32-bit DIB sections, so drawing is
// one AlphaBlend whatever the file held.
#include <objbase.h>
#include <wincodec.h>

#include <cstring>

#include "skin_internal.h"
#include "unique_com.h"

namespace skin {
namespace {

// Decodes the first frame of an image file, converts it to one pixel format and copies it into a
// bitmap that the returned Image owns. Each step runs only if the one before succeeded, so one
// test covers the whole chain. Every failure returns null and writes `reason`, which must not be
// null.
const int kMaxSide = 8192;

}  // namespace

ImagePtr LoadImageFile(const std::wstring& path, std::wstring* reason) {
    // Declared before the interface pointers so that it is destroyed after them.
    quor::com_apartment com;   // WIC is a COM library
    quor::unique_com<IWICImagingFactory> factory;
    quor::unique_com<IWICBitmapDecoder> decoder;
    quor::unique_com<IWICBitmapFrameDecode> frame;
    quor::unique_com<IWICFormatConverter> converter;
    UINT w = 0, h = 0;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    factory.put_void());
    if (SUCCEEDED(hr)) hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                WICDecodeMetadataCacheOnDemand, decoder.put());
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, frame.put());
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(hr)) hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                                  nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) hr = converter->GetSize(&w, &h);
    // The side limit also keeps the byte count below within a UINT: 8192 * 4 * 8192 is 268435456.
    if (FAILED(hr) || w == 0 || h == 0 || w > (UINT)kMaxSide || h > (UINT)kMaxSide) {
        *reason = L"cannot read image \"" + path + L"\"";
        return nullptr;
    }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = (LONG)w;
    // A negative height makes the rows run top-down, the order in which CopyPixels writes them.
    bi.bmiHeader.biHeight = -(LONG)h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    auto img = std::make_shared<Image>();
    img->bitmap.reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!img->bitmap || !bits) {
        *reason = L"out of memory for image \"" + path + L"\"";
        return nullptr;
    }
    // Rows of 32-bit pixels need no padding: 100 x 50 gives a stride of 400 and 20000 bytes.
    if (FAILED(converter->CopyPixels(nullptr, w * 4, w * 4 * h, (BYTE*)bits))) {
        *reason = L"cannot decode image \"" + path + L"\"";
        return nullptr;
    }
    img->width = (int)w;
    img->height = (int)h;
    const DWORD* px = (const DWORD*)bits;
    // The top byte is the alpha. The scan stops at the first pixel that is not opaque, so only a
    // fully opaque image is read to its end.
    for (size_t i = 0, n = (size_t)w * h; i < n && !img->alpha; ++i) img->alpha = (px[i] >> 24) != 0xFF;
    return img;
}

}  // namespace skin
