// The pictures of the framework kept in docs/screens (written when scripts/screens runs the
// window tests; an ordinary run only checks that they can be taken): the popup menu with a
// sub-menu open, and the grids' scroll bar in its states.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ScrollBarCtrl.h"
#include "quorLibrary.h"
#include "quorMenu.h"
#include "quorModuleWnd.h"
#include "quorResources.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

using testkit::TimerScript;
using Steps = std::vector<TimerScript::Step>;

// Saves a composed picture where SaveDocsScreenshot saves its own.
bool SaveDocsPicture(const testkit::DibSurface& picture, const wchar_t* name) {
    // With the variable unset or empty nothing is written and the result is still true, so an
    // ordinary run passes the check on the saved picture.
    const wchar_t* folder = _wgetenv(L"CORVANE_SCREENS_DIR");
    if (!folder || !*folder) return true;
    std::wstring path = folder;
    // The folder is not empty here, so back() has a character to look at. A separator is added
    // only when the folder does not already end in one.
    if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
    return testkit::SavePng(picture, path + name + L".png");
}

// A black stand-in for the terminal's window, for the popups to open over.
HWND MakeHost(int width, int height) {
    // Both tests call this in one process. A second registration of the same class name fails and
    // its result is not looked at, because CreateWindowExW then finds the class registered by the
    // first call.
    WNDCLASSEXW wc = {sizeof wc};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"quorwindowbase_screens_host";
    ::RegisterClassExW(&wc);
    // WS_POPUP without a border or caption makes the client area as large as the window, so a
    // picture of the client area has exactly the width and height asked for.
    return ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 40, 40, width, height, nullptr, nullptr,
                             wc.hInstance, nullptr);
}

// TrackPopMenu does not return until the menu closes, so everything that happens while it is open
// is prepared beforehand as timer steps. They walk to the sub-menu with keys, take the picture and
// close both menus with Escape.
TEST(Screens, PopupMenuWithASubMenu) {
    quorui_InitInstance();
    HWND host = MakeHost(420, 300);
    ASSERT_NE(host, nullptr);
    quorMenu menu;
    menu.AppendMenuW(L"分时走势", 101, 0, 0);
    menu.AppendMenuW(L"K线图", 102, IDI_MENU_CHECK, 0);
    menu.AppendMenuW(nullptr, 0, 0, quorMenu::kSeparator);
    // The steps and the pixel check after TrackPopMenu still use this pointer, so the sub-menu
    // object has to outlive the tracking.
    auto* periods = new quorMenu;
    periods->AppendMenuW(L"1分钟", 201, 0, 0);
    periods->AppendMenuW(L"5分钟", 202, 0, 0);
    periods->AppendMenuW(L"日线", 203, IDI_MENU_CHECK, 0);
    periods->AppendMenuW(L"周线", 204, 0, 0);
    periods->AppendMenuW(L"月线", 205, 0, quorMenu::kGrayed);
    menu.AppendPopup(L"分析周期", periods, 0, 0, 0);
    menu.AppendMenuW(L"叠加品种...", 104, 0, 0);
    menu.AppendMenuW(L"画线工具", 105, 0, quorMenu::kGrayed);

    std::unique_ptr<testkit::DibSurface> picture;
    bool saved = false;
    // The lambdas read menu.window and periods->window when they run, not when the script is
    // built: the menu's window is there only once tracking has begun, and the sub-menu's only
    // after VK_RIGHT has opened it. One key per step lets each be handled before the next.
    TimerScript script(Steps{
        [&] { ::PostMessageW(menu.window, WM_KEYDOWN, VK_DOWN, 0); },
        [&] { ::PostMessageW(menu.window, WM_KEYDOWN, VK_DOWN, 0); },
        [&] { ::PostMessageW(menu.window, WM_KEYDOWN, VK_DOWN, 0); },   // the period item
        [&] { ::PostMessageW(menu.window, WM_KEYDOWN, VK_RIGHT, 0); },
        [&] { ::PostMessageW(periods->window, WM_KEYDOWN, VK_DOWN, 0); },
        [&] { ::PostMessageW(periods->window, WM_KEYDOWN, VK_DOWN, 0); },
        [&] {
            // Both captures belong inside the script, since the menu windows are closed again by
            // the time TrackPopMenu returns.
            picture = testkit::CaptureWindow(host, testkit::ShotArea::kClient, menu.window);
            auto sub = testkit::CaptureWindow(periods->window, testkit::ShotArea::kWindow);
            if (picture && sub) {
                RECT at;
                ::GetWindowRect(periods->window, &at);
                // The sub-menu's rectangle is in screen coordinates, while the picture starts at
                // the host's client origin. Subtracting that origin gives the place to copy to.
                POINT origin = {0, 0};
                ::ClientToScreen(host, &origin);
                ::BitBlt(picture->dc(), at.left - origin.x, at.top - origin.y, sub->width(), sub->height(), sub->dc(), 0, 0,
                         SRCCOPY);
                // Stays false if either capture failed, so the check on saved after the menu
                // closes covers the captures as well.
                saved = SaveDocsPicture(*picture, L"popup_menu");
            }
            ::PostMessageW(periods->window, WM_KEYDOWN, VK_ESCAPE, 0);
        },
        [&] { ::PostMessageW(menu.window, WM_KEYDOWN, VK_ESCAPE, 0); },
    });
    // Client point (60, 40) is the menu's corner on the picture, and the pixel check below counts
    // from it.
    POINT at = {60, 40};
    ::ClientToScreen(host, &at);
    // 0 means no command was chosen: Escape closed the menu.
    EXPECT_EQ(menu.TrackPopMenu(at.x, at.y, host, 8), 0u);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(saved);
    // The sub-menu's highlighted item is on the picture in the menu's highlight colour.
    EXPECT_EQ(picture->Pixel(60 + menu.width - 1 + periods->width - 10, 40 + menu.items[3].rect.top - 1 + 28 + 13),
              0x9FB5DEu);
    ::DestroyWindow(host);
    quorui_ExitInstance();
}

// A module that draws scroll bars in each state, so the picture goes through a module's paint.
class ScrollBarGallery : public quorModuleWnd {
public:
    // The bars are local objects without an owner window, made anew on every paint. Their states
    // are set by hand, so the picture does not depend on where the real mouse is.
    void OnPaint(HDC dc) override {
        RECT all = {0, 0, width, height};
        quor::unique_hbrush ground(::CreateSolidBrush(0x000000));
        ::FillRect(dc, &all, ground.get());
        ::SetTextColor(dc, 0xC8C8C8);
        ::SetBkMode(dc, TRANSPARENT);
        // The guard puts the previous font back when OnPaint ends.
        quor::select_guard font(dc, fontRegular[0]);
        struct Bar {
            const wchar_t* label;
            int horizontal;
            int hot;
            int dragging;
            int position;
        };
        const Bar bars[] = {
            {L"静止", 0, ScrollBarCtrl::kNone, 0, 0},
            {L"悬停滑块", 0, ScrollBarCtrl::kThumb, 0, 300},
            {L"拖动滑块", 0, ScrollBarCtrl::kThumb, 1, 700},
            {L"悬停按钮", 0, ScrollBarCtrl::kSecondButton, 0, 950},
        };
        for (int i = 0; i < 4; ++i) {
            // Bars stand 90 pixels apart, at x = 30, 120, 210 and 300.
            const int x = 30 + 90 * i;
            ::TextOutW(dc, x - 10, 10, bars[i].label, static_cast<int>(wcslen(bars[i].label)));
            ScrollBarCtrl bar(nullptr, 0);
            bar.SetRange(1000, 0, bars[i].position, 50);
            // This first Draw works out thumbRect, which the press below needs. The Draw at the
            // end of the loop paints over it with the final state.
            bar.Draw(dc, x, 36, 18, 220, 36);
            if (bars[i].dragging) {
                // Pressed on the thumb and pulled down by 30 pixels.
                POINT press = {x + 9, (bar.thumbRect.top + bar.thumbRect.bottom) / 2};
                // The move comes first because it makes the thumb the hot part, and the press acts
                // on the hot part.
                bar.OnMouseMove(press);
                bar.OnLButtonDown(press);
                bar.OnMouseMove({press.x, press.y + 30});
            }
            // Set after the simulated drag, so the table has the last word on which part is lit.
            bar.hotPart = bars[i].hot;
            bar.Draw(dc, x, 36, 18, 220, 36);
        }
        const wchar_t* labels[] = {L"横向静止", L"横向悬停轨道"};
        for (int i = 0; i < 2; ++i) {
            const int y = 40 + 40 * i;
            ::TextOutW(dc, 390, y - 4, labels[i], static_cast<int>(wcslen(labels[i])));
            ScrollBarCtrl bar(nullptr, 1);
            // Positions 20 and 60 with a page of 25, so the two thumbs stand at different places.
            bar.SetRange(100, 0, 20 + 40 * i, 25);
            bar.hotPart = i ? ScrollBarCtrl::kTrack : ScrollBarCtrl::kNone;
            bar.Draw(dc, 390, y + 16, 200, 18, y + 16);
        }
    }
};

// Registered for a single class name, so the name passed in is not needed.
quorModuleWnd* GalleryFactory(const wchar_t*) { return new ScrollBarGallery; }

TEST(Screens, ScrollBarStates) {
    // Registration has to come before CreateWindowExW, which looks the class up by this name.
    ASSERT_EQ(uwpMyRegister(L"@ScrollBarGallery", &GalleryFactory, 0, 0), 1);
    HWND host = MakeHost(620, 280);
    HWND gallery = ::CreateWindowExW(0, L"@ScrollBarGallery", L"", WS_CHILD | WS_VISIBLE, 0, 0, 620, 280, host, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(testkit::SaveDocsScreenshot(gallery, L"scroll_bars", testkit::ShotArea::kClient));
    // SaveDocsScreenshot only reports success, so the window is captured again to get pixels to
    // check.
    auto picture = testkit::CaptureWindow(gallery, testkit::ShotArea::kClient);
    ASSERT_TRUE(picture);
    // The bar starts at (30, 36) and is 18 pixels wide with a square button, so adding 9 both ways
    // gives the button's centre.
    EXPECT_EQ(picture->Pixel(30 + 9, 36 + 9), 0xFAFAFAu);   // the first bar's up arrow
    ::DestroyWindow(host);
}

}  // namespace
