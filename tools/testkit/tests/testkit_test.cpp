// The kit's own proof: a hidden window gets a posted message through the bounded pump, and GDI
// draws into the memory DIB where the test reads pixels back.
#include <gtest/gtest.h>

#include "testkit.h"

namespace {

constexpr UINT kPing = WM_APP + 7;

TEST(RecorderWindow, ReceivesPostedMessage) {
    testkit::RecorderWindow recorder;
    ASSERT_NE(recorder.hwnd(), nullptr);
    ASSERT_TRUE(::PostMessageW(recorder.hwnd(), kPing, 11, 22));
    ASSERT_TRUE(recorder.WaitFor(kPing));
    // Creation messages were recorded first; the ping is last because nothing else is posted and a
    // message-only window gets no broadcasts.
    const auto& m = recorder.messages().back();
    EXPECT_EQ(m.msg, kPing);
    EXPECT_EQ(m.wParam, 11u);
    EXPECT_EQ(m.lParam, 22);
}

TEST(RecorderWindow, HiddenTopLevelWindowToo) {
    testkit::RecorderWindow recorder(false);
    ASSERT_NE(recorder.hwnd(), nullptr);
    EXPECT_FALSE(::IsWindowVisible(recorder.hwnd()));
    ::PostMessageW(recorder.hwnd(), kPing, 0, 0);
    // Only the arrival is checked: a top-level window can get broadcasts, so the ping need not be
    // the last entry.
    EXPECT_TRUE(recorder.WaitFor(kPing));
}

TEST(FindDescendant, LooksThroughNestedChildren) {
    testkit::RecorderWindow top(false);
    HWND box = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 50, 50, top.hwnd(), nullptr, nullptr, nullptr);
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD, 0, 0, 40, 20, box, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(testkit::FindDescendant(top.hwnd(), L"Edit"), edit) << "a grandchild, class names in any case";
    EXPECT_EQ(testkit::FindDescendant(top.hwnd(), L"Button"), nullptr);
}

TEST(PumpUntil, GivesUpAtTheDeadline) {
    EXPECT_FALSE(testkit::PumpUntil([] { return false; }, 50));
    int calls = 0;
    // The condition is called once a round here, so the third call comes after two waits of about
    // 10 ms at most, far inside the 5000 ms.
    EXPECT_TRUE(testkit::PumpUntil([&] { return ++calls == 3; }, 5000));
}

TEST(DibSurface, SolidRectangleAndChineseText) {
    testkit::DibSurface dib(120, 60);
    dib.Fill(RGB(0, 0, 0));
    quor::unique_hbrush red(::CreateSolidBrush(RGB(255, 0, 0)));
    // Right and bottom are exclusive: the fill covers x 10 to 39 and y 10 to 29, so 9,9 and 40,30
    // are the nearest pixels diagonally outside it.
    RECT box = {10, 10, 40, 30};
    ::FillRect(dib.dc(), &box, red.get());

    EXPECT_TRUE(dib.AllPixels(box, RGB(255, 0, 0)));
    EXPECT_EQ(dib.Pixel(9, 9), RGB(0, 0, 0));
    EXPECT_EQ(dib.Pixel(40, 30), RGB(0, 0, 0));

    quor::unique_hfont font(::CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0,
                                          L"微软雅黑"));
    ASSERT_TRUE(font);
    // Declared after `font` so that it is destroyed first: a font must not be deleted while it is
    // selected into a DC.
    quor::select_guard use(dib.dc(), font.get());
    const wchar_t text[] = L"连接中断";
    SIZE extent = {};
    ASSERT_TRUE(::GetTextExtentPoint32W(dib.dc(), text, 4, &extent));
    EXPECT_GT(extent.cx, 0);
    EXPECT_GT(extent.cy, 0);
    EXPECT_TRUE(::TextOutW(dib.dc(), 50, 35, text, 4));
}

// Pixels are read from the top-left in either row order, and nothing is read outside the bitmap.
TEST(DibSurface, PixelsFromTheTopLeftInBothRowOrders) {
    for (const auto order : {quordraw::Dib::kTopDown, quordraw::Dib::kBottomUp}) {
        testkit::DibSurface dib(8, 4, order);
        ASSERT_TRUE(dib.valid());
        dib.Fill(RGB(0, 0, 0));
        quor::unique_hbrush blue(::CreateSolidBrush(RGB(0, 0, 255)));
        // Only the top row is blue. In a bottom-up bitmap of 4 rows that row is the last in
        // memory, so taking y 0 from the first stored row would give black.
        const RECT topRow = {0, 0, 8, 1};
        ::FillRect(dib.dc(), &topRow, blue.get());
        // Valid x runs from 0 to 7 and y from 0 to 3; the last four cases lie one step outside,
        // one on each side.
        struct {
            int x, y;
            COLORREF expected;
        } const cases[] = {
            {0, 0, RGB(0, 0, 255)}, {7, 0, RGB(0, 0, 255)},  {0, 1, RGB(0, 0, 0)},   {7, 3, RGB(0, 0, 0)},
            {-1, 0, CLR_INVALID},   {8, 0, CLR_INVALID},     {0, -1, CLR_INVALID},  {0, 4, CLR_INVALID},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.expected, dib.Pixel(c.x, c.y)) << "at " << c.x << "," << c.y << " order " << order;
        EXPECT_TRUE(dib.AllPixels(topRow, RGB(0, 0, 255)));
    }
    // With a width of 0 there are no pixels: Fill has to cope with that, and even 0,0 counts as
    // outside.
    testkit::DibSurface none(0, 4);
    EXPECT_FALSE(none.valid());
    none.Fill(RGB(1, 2, 3));
    EXPECT_EQ(CLR_INVALID, none.Pixel(0, 0));
}

TEST(TempHome, IsCreatedAndRemoved) {
    std::wstring path;
    {
        // The inner scope ends the folder's life before the last check, so the path is copied out.
        // The file and the subfolder take both branches of RemoveTree; the file's handle shares
        // nothing and would block the deletion if left open.
        testkit::TempHome home;
        path = home.path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back(), L'\\');
        HANDLE f = ::CreateFileW(home.File(L"a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        ::CloseHandle(f);
        ASSERT_TRUE(::CreateDirectoryW(home.File(L"sub").c_str(), nullptr));
    }
    EXPECT_EQ(::GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
