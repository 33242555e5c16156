// How windows of different kinds take a skin: a layered window gets the skin window's opacity,
// and a popup made a child of the desktop keeps its own size but can ask for the skin's.
#include <gtest/gtest.h>

#include "quorguibase.h"
#include "skin_fixture.h"

namespace {

using skintest::HostWindow;
using skintest::TempSkin;

const wchar_t kConfig[] =
    L"<skin>\n"
    L"  <style name=\"back\" back=\"#203040\"/>\n"
    L"  <window name=\"drag_wnd\" width=\"240\" height=\"90\" alpha=\"200\" style=\"back\"/>\n"
    L"  <window name=\"opaque_wnd\" width=\"120\" height=\"60\" style=\"back\"/>\n"
    L"  <window name=\"unsized_wnd\" style=\"back\"/>\n"
    L"</skin>\n";

class Attaching : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(skin_.Load(kConfig), nullptr) << std::wstring(SkinGetLastError()).size(); }
    TempSkin skin_;
};

TEST_F(Attaching, ALayeredWindowGetsTheSkinWindowsOpacity) {
    struct Case {
        const wchar_t* window;
        BYTE alpha;
    };
    for (const Case& c : {Case{L"drag_wnd", 200}, Case{L"opaque_wnd", 255}}) {
        HostWindow layered(WS_POPUP, WS_EX_LAYERED | WS_EX_TOOLWINDOW);
        ASSERT_TRUE(WindowManager_Attach(skin_.handle(), layered.hwnd(), c.window));
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(layered.hwnd(), &key, &alpha, &flags));
        EXPECT_EQ(alpha, c.alpha);
        EXPECT_TRUE(flags & LWA_ALPHA);
        // It draws as any other skinned window.
        EXPECT_EQ(layered.Render()->Pixel(10, 10), RGB(0x20, 0x30, 0x40));
    }
    // A window that is not layered stays so, whatever the skin says.
    HostWindow plain(WS_POPUP);
    ASSERT_TRUE(WindowManager_Attach(skin_.handle(), plain.hwnd(), L"drag_wnd"));
    EXPECT_FALSE(::GetWindowLongPtrW(plain.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(Attaching, AChildOfTheDesktopSizesItselfToTheDeclaredSize) {
    // The colour picker's way: a tool window, child of the desktop, created 10 x 10.
    HostWindow popup(WS_CHILD, WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ::GetDesktopWindow());
    ASSERT_NE(popup.hwnd(), nullptr);
    ::SetWindowPos(popup.hwnd(), nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    ASSERT_TRUE(WindowManager_Attach(skin_.handle(), popup.hwnd(), L"drag_wnd"));
    RECT r{};
    ::GetClientRect(popup.hwnd(), &r);
    EXPECT_EQ(r.right, 10) << "a child keeps the size its creator gave it";
    SIZE size{};
    ASSERT_TRUE(WindowManager_GetSkinSize(popup.hwnd(), &size));
    EXPECT_EQ(size.cx, 240);
    EXPECT_EQ(size.cy, 90);
    ::SetWindowPos(popup.hwnd(), HWND_TOPMOST, 5, 5, size.cx, size.cy, SWP_NOACTIVATE);
    EXPECT_EQ(GetPluginByName(popup.hwnd(), L"drag_wnd")->GetRect().right, 240) << "the layout follows";

    HostWindow unsized(WS_POPUP);
    ASSERT_TRUE(WindowManager_Attach(skin_.handle(), unsized.hwnd(), L"unsized_wnd"));
    ASSERT_TRUE(WindowManager_GetSkinSize(unsized.hwnd(), &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    HostWindow plain;
    EXPECT_FALSE(WindowManager_GetSkinSize(plain.hwnd(), &size));
    EXPECT_FALSE(WindowManager_GetSkinSize(popup.hwnd(), nullptr));
}

}  // namespace
