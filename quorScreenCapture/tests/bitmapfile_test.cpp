// Saving bitmaps as BMP files, read back byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "BitmapFile.h"
#include "dib_view.h"
#include "testkit.h"

namespace {

// The heads are 14 and 40 bytes in the file, but alignment may put padding between them in this
// struct. HeadOf therefore copies each one separately instead of copying 54 bytes at once.
struct FileHead {
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
};

FileHead HeadOf(const std::string& bytes) {
    FileHead h{};
    // Shorter input leaves the heads zeroed, so a missing or cut-off file shows up as failed field
    // checks and not as a read past the end.
    if (bytes.size() >= 54) {
        memcpy(&h.file, bytes.data(), 14);
        memcpy(&h.info, bytes.data() + 14, 40);
    }
    return h;
}

// A 5 x 3 bitmap (odd width, so 24-bit rows need padding) whose pixels all differ.
COLORREF Colour(int x, int y) { return RGB(40 * x + 10, 70 * y + 20, 3 * x + 50 * y); }

quor::unique_hbitmap MakeBitmap(int w, int h) {
    quor::unique_window_dc screen(nullptr);
    quor::unique_hbitmap bitmap(CreateCompatibleBitmap(screen.get(), w, h));
    quor::unique_hdc dc(CreateCompatibleDC(screen.get()));
    // Declared after the DC, so it is destroyed first: the bitmap is deselected before the DC goes
    // and the caller can select it elsewhere.
    quor::select_guard use(dc.get(), bitmap.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(dc.get(), x, y, Colour(x, y));
    return bitmap;
}

TEST(BitmapFile, WritesHeadsPaletteAndRowsAtEveryDepth) {
    testkit::TempHome home;
    quor::unique_hbitmap bitmap = MakeBitmap(5, 3);
    // The palette takes 4 bytes per colour, so 8 bits need 256 * 4 = 1024. Rows round up to 4
    // bytes: five pixels at 4 bits are 20 bits, or 3 bytes, stored as 4, and three rows make 12.
    // At 24 bits, 15 bytes become 16, which makes 48.
    struct Case {
        WORD bits;
        DWORD paletteBytes;
        DWORD imageBytes;
    } cases[] = {{1, 8, 12}, {4, 64, 12}, {8, 1024, 24}, {24, 0, 48}, {32, 0, 60}};
    for (const Case& c : cases) {
        const std::wstring path = home.File(L"图" + std::to_wstring(c.bits) + L".bmp");
        ASSERT_TRUE(capture::SaveBitmapFile(bitmap.get(), path.c_str(), c.bits)) << c.bits;
        const std::string bytes = testkit::ReadFileBytes(path);
        const FileHead h = HeadOf(bytes);
        EXPECT_EQ(bytes.size(), 54 + c.paletteBytes + c.imageBytes) << c.bits;
        EXPECT_EQ(h.file.bfType, 0x4D42) << c.bits;
        EXPECT_EQ(h.file.bfSize, bytes.size()) << c.bits;
        EXPECT_EQ(h.file.bfReserved1 | h.file.bfReserved2, 0) << c.bits;
        EXPECT_EQ(h.file.bfOffBits, 54 + c.paletteBytes) << c.bits;
        EXPECT_EQ(h.info.biSize, 40u) << c.bits;
        EXPECT_EQ(h.info.biWidth, 5) << c.bits;
        EXPECT_EQ(h.info.biHeight, 3) << c.bits;
        EXPECT_EQ(h.info.biPlanes, 1) << c.bits;
        EXPECT_EQ(h.info.biBitCount, c.bits) << c.bits;
        EXPECT_EQ(h.info.biCompression, static_cast<DWORD>(BI_RGB)) << c.bits;
        EXPECT_EQ(h.info.biSizeImage, c.imageBytes) << c.bits;
        // ORing the four fields gives zero only when each of them is zero.
        EXPECT_EQ(h.info.biXPelsPerMeter | h.info.biYPelsPerMeter | h.info.biClrUsed | h.info.biClrImportant, 0)
            << c.bits;
        // At 1, 4 and 8 bits the colours are reduced to a palette and need not match exactly, so
        // pixels are compared only at 24 and 32.
        if (c.bits >= 24) {
            DibView dib;
            // A packed DIB begins at the info header, hence the skip over the 14-byte file header.
            ASSERT_TRUE(dib.Parse(reinterpret_cast<const uint8_t*>(bytes.data()) + 14, bytes.size() - 14));
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) EXPECT_EQ(dib.Pixel(x, y), Colour(x, y)) << c.bits << " " << x << "," << y;
        }
    }
}

TEST(BitmapFile, TheDisplayDepthIsUsedAndFailuresLeaveNoFile) {
    testkit::TempHome home;
    quor::unique_hbitmap bitmap = MakeBitmap(5, 3);
    const std::wstring path = home.File(L"shown.bmp");
    ASSERT_TRUE(capture::SaveBitmapFile(bitmap.get(), path.c_str()));
    quor::unique_window_dc screen(nullptr);
    const int display = GetDeviceCaps(screen.get(), PLANES) * GetDeviceCaps(screen.get(), BITSPIXEL);
    EXPECT_EQ(HeadOf(testkit::ReadFileBytes(path)).info.biBitCount, capture::FileBitsPerPixel(display));

    // The folder in this path is never created, so the file cannot be opened for writing.
    const std::wstring nowhere = home.File(L"没有这个文件夹\\x.bmp");
    EXPECT_FALSE(capture::SaveBitmapFile(bitmap.get(), nowhere.c_str()));
    EXPECT_EQ(GetFileAttributesW(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);

    // A file another program holds open without sharing cannot be replaced; it keeps its bytes.
    const std::wstring busy = home.File(L"busy.bmp");
    quor::unique_file holder(CreateFileW(busy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(holder);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(holder.get(), "old", 3, &written, nullptr));
    EXPECT_FALSE(capture::SaveBitmapFile(bitmap.get(), busy.c_str()));
    // The handle shares nothing, so it has to be closed before the file can be read back.
    holder.reset();
    EXPECT_EQ(testkit::ReadFileBytes(busy), "old");

    // The path is writable, as the first save showed, so these two refusals come from the null
    // bitmap and the depth of 16.
    EXPECT_FALSE(capture::SaveBitmapFile(nullptr, path.c_str()));
    EXPECT_FALSE(capture::SaveBitmapFile(bitmap.get(), path.c_str(), 16)) << "only the depths a BMP of ours uses";
}

}  // namespace
