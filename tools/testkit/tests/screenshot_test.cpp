// Screenshots of a hidden window with nested and overlapping children: the picture has the
// window's size, each child covers its parent and the siblings below it, hidden children stay
// out, and the PNG read back through WIC holds the same pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "testkit.h"

namespace {

constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 220);
constexpr COLORREF kYellow = RGB(230, 230, 0);

// A window class per colour whose background brush paints the whole client area, so that
// WM_PRINT's erase step draws the colour.
const wchar_t* ColourClass(COLORREF colour) {
    // Static storage keeps the returned names valid for the whole run; made[i] is the colour of
    // names[i]. The four slots match the four colours above, and a fifth colour would get null.
    static wchar_t names[4][32];
    static COLORREF made[4];
    static int count = 0;
    for (int i = 0; i < count; ++i)
        if (made[i] == colour) return names[i];
    if (count == 4) return nullptr;
    // The name carries the COLORREF in hex, with red in the low byte: kRed, RGB(200, 0, 0), gives
    // testkit_shot_0000c8.
    _snwprintf(names[count], 32, L"testkit_shot_%06lx", (unsigned long)colour);
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = ::CreateSolidBrush(colour);   // owned by the class for the whole run
    wc.lpszClassName = names[count];
    ::RegisterClassExW(&wc);
    made[count] = colour;
    return names[count++];
}

HWND Child(HWND parent, COLORREF colour, int x, int y, int w, int h, bool visible = true) {
    return ::CreateWindowExW(0, ColourClass(colour), L"", WS_CHILD | (visible ? WS_VISIBLE : 0), x, y, w, h, parent,
                             nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Hidden: the picture is drawn through WM_PRINT and needs no place on the screen.
        top_ = ::CreateWindowExW(0, ColourClass(kRed), L"截图", WS_OVERLAPPED | WS_CAPTION, 40, 40, 200, 150, nullptr,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(top_, nullptr);
        // In client coordinates the green child covers x 10 to 69 and y 10 to 49; the grandchild,
        // at 5,5 inside it, covers x 15 to 34 and y 15 to 24.
        HWND green = Child(top_, kGreen, 10, 10, 60, 40);
        Child(green, kBlue, 5, 5, 20, 10);                     // grandchild, inside the green one
        HWND lower = Child(top_, kBlue, 100, 10, 40, 40);
        // Shares x 120 to 139 and y 30 to 49 with the blue one. The SetWindowPos below fixes which
        // of them is on top, so the test does not depend on creation order.
        HWND upper = Child(top_, kYellow, 120, 30, 40, 40);    // overlaps the blue one from above
        ASSERT_TRUE(lower && upper);
        ::SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Child(top_, kGreen, 10, 80, 30, 30, false);            // hidden: not in the picture
    }
    void TearDown() override { quor::DestroyWindowSafe(&top_); }

    // `client` is where the client area starts within the picture: 0,0 for a client shot, the
    // frame's offset for a window shot. The probes sit where one rule decides the colour: 12,40 is
    // green to the left of the grandchild and below it, 125,35 is in the overlap, 155,65 is yellow
    // outside it, and 15,85 lies within the hidden child.
    void ExpectScene(const testkit::DibSurface& image, POINT client) {
        auto at = [&](int x, int y) { return image.Pixel(client.x + x, client.y + y); };
        EXPECT_EQ(at(2, 2), kRed);
        EXPECT_EQ(at(12, 40), kGreen);
        EXPECT_EQ(at(16, 16), kBlue) << "the grandchild covers its parent";
        EXPECT_EQ(at(105, 15), kBlue);
        EXPECT_EQ(at(125, 35), kYellow) << "the upper sibling covers the lower one";
        EXPECT_EQ(at(155, 65), kYellow);
        EXPECT_EQ(at(15, 85), kRed) << "a hidden child stays out";
    }

    HWND top_ = nullptr;
};

TEST_F(Screenshot, ClientAreaWithNestedAndOverlappingChildren) {
    RECT client{};
    ::GetClientRect(top_, &client);
    auto image = testkit::CaptureWindow(top_, testkit::ShotArea::kClient);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), client.right);
    EXPECT_EQ(image->height(), client.bottom);
    ExpectScene(*image, POINT{0, 0});
}

TEST_F(Screenshot, WholeWindowPlacesTheClientAreaInsideTheFrame) {
    RECT window{};
    ::GetWindowRect(top_, &window);
    POINT client = {0, 0};
    ::ClientToScreen(top_, &client);
    auto image = testkit::CaptureWindow(top_, testkit::ShotArea::kWindow);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), window.right - window.left);
    EXPECT_EQ(image->height(), window.bottom - window.top);
    // The offset is the client origin on the screen minus the window's corner: with the window at
    // 40,40 and a client area starting at 48,70 it would be 8,30.
    ExpectScene(*image, POINT{client.x - window.left, client.y - window.top});
}

TEST_F(Screenshot, SavedPngReadsBackWithTheSameSizeAndPixels) {
    testkit::TempHome home;
    const std::wstring path = home.File(L"shot.png");
    ASSERT_TRUE(testkit::SaveScreenshot(top_, path, testkit::ShotArea::kClient));
    // substr is valid on an empty string too, so an unreadable file fails the comparison instead
    // of throwing.
    EXPECT_EQ(testkit::ReadFileBytes(path).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    auto image = testkit::LoadPng(path);
    ASSERT_NE(image, nullptr);
    RECT client{};
    ::GetClientRect(top_, &client);
    EXPECT_EQ(image->width(), client.right);
    EXPECT_EQ(image->height(), client.bottom);
    ExpectScene(*image, POINT{0, 0});
    // Pixel() is compared with colours whose top byte is 0, so those checks say nothing about
    // alpha; the raw pixel has to be read for it.
    EXPECT_EQ(image->bits()[0] >> 24, 0xFFu) << "the file is opaque";
}

TEST_F(Screenshot, DocsScreenshotGoesWhereTheScriptSaysOnly) {
    testkit::TempHome home;
    const wchar_t* outer = _wgetenv(L"CORVANE_SCREENS_DIR");   // set when scripts/screens runs us
    // Copied at once, because changing the environment can invalidate the pointer from _wgetenv.
    const std::wstring saved = outer ? outer : L"";
    ASSERT_EQ(_wputenv_s(L"CORVANE_SCREENS_DIR", L""), 0);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(top_, L"sample")) << "without a folder it only captures";

    ASSERT_EQ(_wputenv_s(L"CORVANE_SCREENS_DIR", home.path().c_str()), 0);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(top_, L"sample"));
    // Put back before the checks below, where a failed assertion would leave the test, so that
    // later tests see the outer setting.
    _wputenv_s(L"CORVANE_SCREENS_DIR", saved.c_str());
    auto image = testkit::LoadPng(home.File(L"sample.png"));
    ASSERT_NE(image, nullptr);
    RECT window{};
    ::GetWindowRect(top_, &window);
    EXPECT_EQ(image->width(), window.right - window.left);
}

TEST(ScreenshotErrors, NothingToDrawOrToRead) {
    EXPECT_EQ(testkit::CaptureWindow(nullptr), nullptr);
    testkit::TempHome home;
    EXPECT_EQ(testkit::LoadPng(home.File(L"missing.png")), nullptr);
    // The file gets a valid PNG signature and then seven bytes that form no chunk, so a check of
    // the signature alone would not reject it. The handle shares nothing and must be closed before
    // LoadPng can open the file.
    HANDLE f = ::CreateFileW(home.File(L"not.png").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(f, "\x89PNG\r\n\x1a\n-broken", 15, &written, nullptr);
    ::CloseHandle(f);
    EXPECT_EQ(testkit::LoadPng(home.File(L"not.png")), nullptr);
    // A 4 by 4 surface has pixels to write, so the missing folder is what makes the save fail.
    testkit::DibSurface empty(4, 4);
    EXPECT_FALSE(testkit::SavePng(empty, home.File(L"no_such_folder\\x.png")));
}

}  // namespace
