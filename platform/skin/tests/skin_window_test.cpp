// Skinned windows driven by real (synthetic) mouse and key messages: the events, their
// parameters and order, the state they leave, a modal skin menu, and pixels of the drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quorguibase.h"
#include "testkit.h"
#include "unique_handle.h"

#include <commctrl.h>

namespace {

struct Event {
    std::wstring name;
    int event;
    int p1;
    int p2;
    bool operator==(const Event& o) const { return name == o.name && event == o.event && p1 == o.p1 && p2 == o.p2; }
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << std::string(e.name.begin(), e.name.end()) << " " << e.event << " " << e.p1 << " " << e.p2;
}

// A program window as the product's windows are: it attaches the skin in WM_CREATE and handles
// WM_SKIN_NOTIFY in its own procedure.
class DemoWindow {
public:
    DemoWindow(HSKINSTYLE style, const wchar_t* skinWindow, HWND parent = nullptr)
        : style_(style), skinWindow_(skinWindow) {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc = {sizeof wc};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = &DemoWindow::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"skin_window_test";
            registered = ::RegisterClassExW(&wc) != 0;
        }
        hwnd_ = ::CreateWindowExW(0, L"skin_window_test", L"demo", parent ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW,
                                  10, 10, 300, 200, parent, nullptr, ::GetModuleHandleW(nullptr), this);
    }
    ~DemoWindow() { quor::DestroyWindowSafe(&hwnd_); }

    HWND hwnd() const { return hwnd_; }
    bool attached() const { return attached_; }
    SkinPlugin* Find(const wchar_t* name) const { return GetPluginByName(hwnd_, name); }
    POINT Centre(const wchar_t* name) const {
        RECT r{};
        Plugin_GetRect(Find(name), &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Mouse(UINT msg, POINT pt) { ::SendMessageW(hwnd_, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y)); }
    void ClickAt(POINT pt) {
        Mouse(WM_MOUSEMOVE, pt);
        Mouse(WM_LBUTTONDOWN, pt);
        Mouse(WM_LBUTTONUP, pt);
    }
    void Click(const wchar_t* name) { ClickAt(Centre(name)); }
    void Key(WPARAM key) { ::SendMessageW(hwnd_, WM_KEYDOWN, key, 0); }

    std::vector<Event> events;
    std::function<LRESULT(SkinPlugin*, const SkinNotifyInfo&)> onEvent;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE)
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, (LONG_PTR)((CREATESTRUCTW*)lParam)->lpCreateParams);
        auto* self = reinterpret_cast<DemoWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            switch (msg) {
            case WM_CREATE:
                self->hwnd_ = hwnd;
                self->attached_ = WindowManager_Attach(self->style_, hwnd, self->skinWindow_) != FALSE;
                return 0;
            case WM_SKIN_NOTIFY: {
                auto* control = reinterpret_cast<SkinPlugin*>(wParam);
                auto* info = reinterpret_cast<SkinNotifyInfo*>(lParam);
                self->events.push_back({control->GetName(), info->event, info->param1, info->param2});
                return self->onEvent ? self->onEvent(control, *info) : 0;
            }
            case WM_NCDESTROY:
                self->hwnd_ = nullptr;
                ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
                break;
            default:
                break;
            }
        }
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    HSKINSTYLE style_;
    const wchar_t* skinWindow_;
    HWND hwnd_ = nullptr;
    bool attached_ = false;
};

class SkinWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        style_ = LoadStyleW(L"demo_skin\\config.xml");
        ASSERT_NE(style_, nullptr);
        window_ = std::make_unique<DemoWindow>(style_, L"demo_wnd");
        ASSERT_TRUE(window_->attached());
    }
    void TearDown() override {
        window_.reset();
        ReleaseStyle(style_);
    }
    // The window's (or another window's) client area as it draws it.
    std::unique_ptr<testkit::DibSurface> Render(HWND hwnd = nullptr) {
        if (!hwnd) hwnd = window_->hwnd();
        RECT client{};
        ::GetClientRect(hwnd, &client);
        auto dib = std::make_unique<testkit::DibSurface>(client.right, client.bottom);
        dib->Fill(RGB(1, 2, 3));
        ::SendMessageW(hwnd, WM_PRINTCLIENT, (WPARAM)dib->dc(), PRF_CLIENT);
        return dib;
    }
    HSKINSTYLE style_ = nullptr;
    std::unique_ptr<DemoWindow> window_;
};

TEST_F(SkinWindowTest, AButtonClickRaisesDownUpAndClickWithThePoint) {
    POINT pt = window_->Centre(L"btn_demo_ok");
    window_->ClickAt(pt);
    const std::vector<Event> expected = {{L"btn_demo_ok", SKIN_EVENT_BUTTON_DOWN, pt.x, pt.y},
                                         {L"btn_demo_ok", SKIN_EVENT_BUTTON_UP, pt.x, pt.y},
                                         {L"btn_demo_ok", SKIN_EVENT_CLICK, pt.x, pt.y}};
    EXPECT_EQ(window_->events, expected);
}

TEST_F(SkinWindowTest, ReleasingOffTheButtonIsNoClick) {
    window_->Mouse(WM_LBUTTONDOWN, window_->Centre(L"btn_demo_ok"));
    window_->Mouse(WM_LBUTTONUP, window_->Centre(L"btn_demo_menu"));
    ASSERT_EQ(window_->events.size(), 2u);
    EXPECT_EQ(window_->events[0].event, SKIN_EVENT_BUTTON_DOWN);
    EXPECT_EQ(window_->events[1].event, SKIN_EVENT_BUTTON_UP);
    EXPECT_EQ(window_->events[1].name, L"btn_demo_ok");
}

TEST_F(SkinWindowTest, ADisabledButtonRaisesNothing) {
    window_->Click(L"btn_demo_disabled");
    EXPECT_TRUE(window_->events.empty());
    window_->Find(L"btn_demo_disabled")->SetDisabled(FALSE);
    window_->Click(L"btn_demo_disabled");
    EXPECT_EQ(window_->events.back().event, SKIN_EVENT_CLICK);
}

TEST_F(SkinWindowTest, ACheckBoxTogglesAndReportsTheNewState) {
    SkinPlugin* check = window_->Find(L"chk_demo_sound");
    EXPECT_EQ(check->GetCheck(), 0);
    window_->Click(L"chk_demo_sound");
    EXPECT_EQ(window_->events.back(), (Event{L"chk_demo_sound", SKIN_EVENT_CHECK, 1, 0}));
    EXPECT_EQ(check->GetCheck(), 1);
    window_->Click(L"chk_demo_sound");
    EXPECT_EQ(window_->events.back(), (Event{L"chk_demo_sound", SKIN_EVENT_CHECK, 0, 0}));
    EXPECT_EQ(check->GetCheck(), 0);
}

TEST_F(SkinWindowTest, ChoosingATabUnchoosesTheOther) {
    window_->Click(L"radio_demo_tab_2");
    std::vector<Event> radios;
    for (const Event& e : window_->events)
        if (e.event == SKIN_EVENT_RADIO) radios.push_back(e);
    const std::vector<Event> expected = {{L"radio_demo_tab_1", SKIN_EVENT_RADIO, 0, 0},
                                         {L"radio_demo_tab_2", SKIN_EVENT_RADIO, 1, 0}};
    EXPECT_EQ(radios, expected);
    EXPECT_EQ(window_->Find(L"radio_demo_tab_1")->GetCheck(), 0);
    EXPECT_EQ(window_->Find(L"radio_demo_tab_2")->GetCheck(), 1);
    window_->events.clear();
    window_->Click(L"radio_demo_tab_2");   // the chosen tab again: no change, no event 27
    for (const Event& e : window_->events) EXPECT_NE(e.event, SKIN_EVENT_RADIO);
}

TEST_F(SkinWindowTest, ListRowsAreSelectedByMouseAndKeysAndActivated) {
    SkinPlugin* list = window_->Find(L"list_demo_quotes");
    list->SetListKeyboard(TRUE);
    auto listEvents = [&] {
        std::vector<Event> out;
        for (const Event& e : window_->events)
            if (e.name == L"list_demo_quotes") out.push_back(e);
        window_->events.clear();
        return out;
    };
    // Rows are children 1..3 (child 0 is the hidden template).
    window_->Click(L"layout_demo_quote_2");
    EXPECT_EQ(listEvents(), (std::vector<Event>{{L"list_demo_quotes", SKIN_EVENT_LIST_SELCHANGE, 2, 0}}));
    EXPECT_EQ(list->GetSel(), window_->Find(L"layout_demo_quote_2"));

    window_->Key(VK_DOWN);
    window_->Key(VK_DOWN);   // at the last row: no change, no event
    window_->Key(VK_RETURN);
    EXPECT_EQ(listEvents(), (std::vector<Event>{{L"list_demo_quotes", SKIN_EVENT_LIST_SELCHANGE, 3, 0},
                                                {L"list_demo_quotes", SKIN_EVENT_LIST_ACTIVATE, 3, 0}}));
    window_->Key(VK_HOME);   // the hidden template is skipped
    EXPECT_EQ(listEvents(), (std::vector<Event>{{L"list_demo_quotes", SKIN_EVENT_LIST_SELCHANGE, 1, 0}}));

    POINT row3 = window_->Centre(L"layout_demo_quote_3");
    window_->Mouse(WM_LBUTTONDOWN, row3);
    window_->Mouse(WM_LBUTTONUP, row3);
    window_->Mouse(WM_LBUTTONDBLCLK, row3);
    window_->Mouse(WM_LBUTTONUP, row3);
    EXPECT_EQ(listEvents(), (std::vector<Event>{{L"list_demo_quotes", SKIN_EVENT_LIST_SELCHANGE, 3, 0},
                                                {L"list_demo_quotes", SKIN_EVENT_LIST_ACTIVATE, 3, 0}}));

    // Without the keyboard switch the list leaves keys alone.
    list->SetListKeyboard(FALSE);
    window_->Key(VK_UP);
    EXPECT_TRUE(listEvents().empty());
    // A click on a label inside a row: the label gets 5 and 6, the list selects the row.
    window_->Click(L"static_demo_price_1");
    ASSERT_GE(window_->events.size(), 3u);
    EXPECT_EQ(window_->events[0], (Event{L"static_demo_price_1", SKIN_EVENT_BUTTON_DOWN, window_->Centre(L"static_demo_price_1").x,
                                          window_->Centre(L"static_demo_price_1").y}));
    EXPECT_EQ(window_->events[1], (Event{L"list_demo_quotes", SKIN_EVENT_LIST_SELCHANGE, 1, 0}));
}

TEST_F(SkinWindowTest, EditsReportFocusAndTypingButNotProgramText) {
    ::ShowWindow(window_->hwnd(), SW_SHOW);
    SkinPlugin* code = window_->Find(L"edit_demo_code");
    SkinPlugin* password = window_->Find(L"edit_demo_password");
    EXPECT_STREQ(code->GetText(), L"AUT+D");
    ASSERT_TRUE(SetFocusPlugin(window_->hwnd(), code));
    EXPECT_EQ(GetFocusPlugin(window_->hwnd()), code);
    EXPECT_EQ(window_->events.back(), (Event{L"edit_demo_code", SKIN_EVENT_EDIT_SETFOCUS, 0, 0}));

    code->SetText(L"黄金");                   // program text: no event 38
    EXPECT_STREQ(code->GetText(), L"黄金");
    EXPECT_NE(window_->events.back().event, SKIN_EVENT_EDIT_CHANGE);
    HWND edit = ::GetFocus();
    ASSERT_NE(edit, nullptr);
    ::SendMessageW(edit, WM_CHAR, L'9', 1);
    EXPECT_EQ(window_->events.back(), (Event{L"edit_demo_code", SKIN_EVENT_EDIT_CHANGE, 0, 0}));
    EXPECT_STREQ(code->GetText(), L"黄金9");

    ASSERT_TRUE(SetFocusPlugin(window_->hwnd(), password));
    auto it = std::find(window_->events.begin(), window_->events.end(),
                        Event{L"edit_demo_code", SKIN_EVENT_EDIT_KILLFOCUS, 0, 0});
    EXPECT_NE(it, window_->events.end());
    EXPECT_NE(::SendMessageW(::GetFocus(), EM_GETPASSWORDCHAR, 0, 0), 0);
    password->SetPassword(FALSE);
    EXPECT_EQ(::SendMessageW(::GetFocus(), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_STREQ(password->GetText(), L"secret");
}

TEST_F(SkinWindowTest, APressInAnEditRaisesButtonDownBeforeTheEditTakesTheFocus) {
    ::ShowWindow(window_->hwnd(), SW_SHOW);
    SkinPlugin* code = window_->Find(L"edit_demo_code");
    RECT r = code->GetRect();
    HWND edit = ::ChildWindowFromPointEx(window_->hwnd(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, CWP_SKIPINVISIBLE);
    ASSERT_NE(edit, window_->hwnd());
    POINT at = {4, 5};   // in the edit's own client area
    POINT inWindow = at;
    ::MapWindowPoints(edit, window_->hwnd(), &inWindow, 1);
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    ASSERT_GE(window_->events.size(), 2u);
    EXPECT_EQ(window_->events[0], (Event{L"edit_demo_code", SKIN_EVENT_BUTTON_DOWN, inWindow.x, inWindow.y}));
    EXPECT_EQ(window_->events[1], (Event{L"edit_demo_code", SKIN_EVENT_EDIT_SETFOCUS, 0, 0}));
    EXPECT_EQ(::GetFocus(), edit);

    // A disabled edit raises nothing; a handler may delete the edit it was pressed in.
    window_->events.clear();
    code->SetDisabled(TRUE);
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    for (const Event& e : window_->events) EXPECT_NE(e.event, SKIN_EVENT_BUTTON_DOWN);
    code->SetDisabled(FALSE);
    window_->onEvent = [](SkinPlugin* control, const SkinNotifyInfo& info) -> LRESULT {
        if (info.event == SKIN_EVENT_BUTTON_DOWN) Plugin_Delete(control);
        return 0;
    };
    ::SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    EXPECT_FALSE(::IsWindow(edit));
    EXPECT_EQ(window_->Find(L"edit_demo_code"), nullptr);
}

TEST_F(SkinWindowTest, AMenuChoiceArrivesAsEvent49AfterTheMenuWasFilled) {
    // The owner fills the menu on 51 (two cloned items), then a timer clicks the second clone.
    static DemoWindow* owner;
    owner = window_.get();
    int chosen = -2;
    owner->onEvent = [&](SkinPlugin* control, const SkinNotifyInfo& info) -> LRESULT {
        if (info.event == SKIN_EVENT_CLICK && MatchString(L"btn_demo_menu", control->GetName())) {
            chosen = Plugin_TrackPopupMenu(owner->hwnd(), style_, L"demo_menu_wnd", L"menu_demo", 40, 40, 0);
        } else if (info.event == SKIN_EVENT_POPUP_SHOW) {
            HWND popup = control->GetMenuWindow();
            SkinPlugin* templ = GetPluginByName(popup, L"menuitem_demo_stock_template_");
            SkinPlugin* list = GetPluginByName(popup, L"list_demo_menu_stocks");
            SkinPlugin* after = templ;
            const wchar_t* names[] = {L"黄金延期", L"白银延期"};
            for (int i = 0; i < 2; ++i) {
                SkinPlugin* item = Plugin_Clone(templ, list, after);
                item->SetText(names[i]);
                item->SetUserData(100 + i);
                Plugin_SetVisible(item, 1);
                after = item;
            }
            control->Remeasure();
        }
        return 0;
    };
    ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        HWND popup = SkinTest_ActivePopup();
        // A click on a separator chooses nothing; the menu stays open for the click on the item.
        for (const wchar_t* name : {L"menusep_demo_1", L"menuitem_demo_stock_template_1"}) {
            SkinPlugin* target = GetPluginByName(popup, name);
            if (!target) return;
            RECT r = target->GetRect();
            LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ::SendMessageW(popup, WM_MOUSEMOVE, 0, at);
            ::SendMessageW(popup, WM_LBUTTONDOWN, MK_LBUTTON, at);
            ::SendMessageW(popup, WM_LBUTTONUP, 0, at);
        }
    });
    window_->Click(L"btn_demo_menu");
    EXPECT_EQ(chosen, 3);   // 1-based position in its list: after the template and the first clone
    std::vector<Event> menuEvents;
    for (const Event& e : window_->events)
        if (e.event >= SKIN_EVENT_MENU_CHOSEN) menuEvents.push_back(e);
    const std::vector<Event> expected = {{L"menu_demo", SKIN_EVENT_POPUP_SHOW, 0, 0},
                                         {L"menu_demo", SKIN_EVENT_POPUP_SIZE, 0, 0},
                                         {L"menuitem_demo_stock_template_1", SKIN_EVENT_MENU_CHOSEN, 2, 101}};
    EXPECT_EQ(menuEvents, expected);
    EXPECT_EQ(SkinTest_ActivePopup(), nullptr);
}

TEST_F(SkinWindowTest, EscapeClosesAMenuWithoutAChoice) {
    ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(nullptr, id);
        ::PostMessageW(SkinTest_ActivePopup(), WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(Plugin_TrackPopupMenu(window_->hwnd(), style_, L"demo_menu_wnd", L"menu_demo", 0, 0, 0), 0);
    for (const Event& e : window_->events) EXPECT_NE(e.event, SKIN_EVENT_MENU_CHOSEN);
    EXPECT_EQ(Plugin_TrackPopupMenu(window_->hwnd(), style_, L"no_such_wnd", L"menu_demo", 0, 0, 0), -1);
    EXPECT_EQ(Plugin_TrackPopupMenu(window_->hwnd(), style_, L"demo_menu_wnd", L"no_menu", 0, 0, 0), -1);
}

TEST_F(SkinWindowTest, PaintingShowsTheBackgroundAndThePressedColour) {
    RECT button = window_->Find(L"btn_demo_ok")->GetRect();
    RECT list = window_->Find(L"list_demo_quotes")->GetRect();
    RECT inner = {button.left + 2, button.top + 2, button.left + 8, button.top + 6};   // inside the border, off the text
    {
        auto dib = Render();
        EXPECT_TRUE(dib->AllPixels({2, 40, 8, 60}, RGB(0, 0, 0)));                      // window background
        EXPECT_TRUE(dib->AllPixels({list.left + 2, list.bottom - 20, list.left + 30, list.bottom - 4}, RGB(8, 8, 8)));
        EXPECT_TRUE(dib->AllPixels(inner, RGB(0x28, 0x28, 0x28)));                    // normal
    }
    POINT pt = window_->Centre(L"btn_demo_ok");
    window_->Mouse(WM_MOUSEMOVE, pt);
    window_->Mouse(WM_LBUTTONDOWN, pt);
    EXPECT_TRUE(Render()->AllPixels(inner, RGB(0xc8, 0, 0)));                           // pressed
    window_->Mouse(WM_LBUTTONUP, pt);
    EXPECT_TRUE(Render()->AllPixels(inner, RGB(0x3c, 0x3c, 0x3c)));                    // hover after release
    // A style's state colour changed by the program shows at the next paint.
    GetStyleByName(style_, L"demo_button")->SetStateColor(SKIN_STATE_HOVER, CLR_INVALID, RGB(0, 0x80, 0));
    EXPECT_TRUE(Render()->AllPixels(inner, RGB(0, 0x80, 0)));
    // A selected list row is drawn in the row style's checked colour.
    window_->Find(L"list_demo_quotes")->SetSel(window_->Find(L"layout_demo_quote_1"));
    RECT row = window_->Find(L"layout_demo_quote_1")->GetRect();
    EXPECT_TRUE(Render()->AllPixels({row.left, row.top, row.left + 5, row.bottom}, RGB(0x28, 0x3c, 0x64)));
}

TEST_F(SkinWindowTest, HostedWindowsFollowTheirSlotAndHiddenControlsAreNotHit) {
    HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, window_->hwnd(), nullptr, nullptr, nullptr);
    SkinPlugin* slot = window_->Find(L"hwndobj_demo_host");
    slot->PutWindow(child);
    EXPECT_EQ(slot->GetPutWindow(), child);
    RECT want = slot->GetRect(), got{};
    ::GetWindowRect(child, &got);
    ::MapWindowPoints(nullptr, window_->hwnd(), (POINT*)&got, 2);
    EXPECT_TRUE(::EqualRect(&want, &got));
    Plugin_SetVisible(slot, 0);
    EXPECT_FALSE(::IsWindowVisible(child) && (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE));

    POINT pt = window_->Centre(L"btn_demo_ok");
    Plugin_SetVisible(window_->Find(L"btn_demo_ok"), 0);
    window_->ClickAt(pt);
    for (const Event& e : window_->events) EXPECT_NE(e.name, L"btn_demo_ok");
}

TEST_F(SkinWindowTest, HandlersMayDeleteControlsAndDestroyTheWindow) {
    // Deleting the pressed button in its own button-down handler: no further events for it.
    window_->onEvent = [&](SkinPlugin* control, const SkinNotifyInfo& info) -> LRESULT {
        if (info.event == SKIN_EVENT_BUTTON_DOWN && MatchString(L"btn_demo_ok", control->GetName())) Plugin_Delete(control);
        if (info.event == SKIN_EVENT_CLICK && MatchString(L"btn_demo_close", control->GetName()))
            ::DestroyWindow(window_->hwnd());
        return 0;
    };
    window_->Click(L"btn_demo_ok");
    ASSERT_EQ(window_->events.size(), 1u);
    EXPECT_EQ(window_->Find(L"btn_demo_ok"), nullptr);
    window_->Click(L"btn_demo_menu");     // the window still works
    EXPECT_EQ(window_->events.back().name, L"btn_demo_menu");

    HWND hwnd = window_->hwnd();
    window_->Click(L"btn_demo_close");
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(SkinWindowTest, TheTestApiReadsStateAndActsLikeTheUser) {
    SkinControlInfo info;
    ASSERT_TRUE(SkinTest_GetInfo(SkinTest_FindControl(window_->hwnd(), L"radio_demo_tab_1"), &info));
    EXPECT_STREQ(info.text, L"自选股");
    EXPECT_STREQ(info.style, L"demo_tab");
    EXPECT_EQ(info.check, 1);
    EXPECT_EQ(info.visible, 1);

    EXPECT_TRUE(SkinTest_Click(window_->Find(L"chk_demo_sound")));
    EXPECT_EQ(window_->events.back(), (Event{L"chk_demo_sound", SKIN_EVENT_CHECK, 1, 0}));
    window_->events.clear();
    EXPECT_TRUE(SkinTest_Click(window_->Find(L"btn_demo_ok")));
    ASSERT_EQ(window_->events.size(), 3u);
    EXPECT_EQ(window_->events[2].event, SKIN_EVENT_CLICK);
    window_->events.clear();
    EXPECT_TRUE(SkinTest_Click(window_->Find(L"layout_demo_quote_3")));
    EXPECT_NE(std::find(window_->events.begin(), window_->events.end(),
                        Event{L"list_demo_quotes", SKIN_EVENT_LIST_SELCHANGE, 3, 0}),
              window_->events.end());

    window_->onEvent = [](SkinPlugin*, const SkinNotifyInfo& i) -> LRESULT { return i.param1 * 10 + i.param2; };
    EXPECT_EQ(SkinTest_FireEvent(window_->Find(L"btn_demo_ok"), SKIN_EVENT_POPUP_SIZE, 4, 2), 42);
    EXPECT_EQ(window_->events.back(), (Event{L"btn_demo_ok", SKIN_EVENT_POPUP_SIZE, 4, 2}));
    EXPECT_FALSE(SkinTest_Click(nullptr));
}

TEST_F(SkinWindowTest, TheCaptionMovesTheWindowAndTheGripResizesIt) {
    RECT before{}, after{};
    ::GetWindowRect(window_->hwnd(), &before);
    POINT title = window_->Centre(L"static_demo_title");
    window_->Mouse(WM_LBUTTONDOWN, title);
    window_->Mouse(WM_MOUSEMOVE, {title.x + 30, title.y + 15});
    window_->Mouse(WM_LBUTTONUP, {title.x + 30, title.y + 15});
    ::GetWindowRect(window_->hwnd(), &after);
    EXPECT_EQ(after.left - before.left, 30);
    EXPECT_EQ(after.top - before.top, 15);
    EXPECT_EQ(after.right - after.left, before.right - before.left);

    // A press on a button in the caption bar does not move the window.
    POINT close = window_->Centre(L"btn_demo_close");
    window_->Mouse(WM_LBUTTONDOWN, close);
    window_->Mouse(WM_MOUSEMOVE, {close.x - 50, close.y + 5});
    ::GetWindowRect(window_->hwnd(), &before);
    EXPECT_TRUE(::EqualRect(&before, &after));
    window_->Mouse(WM_LBUTTONUP, {close.x - 50, close.y + 5});

    POINT grip = window_->Centre(L"grip_demo");
    window_->Mouse(WM_LBUTTONDOWN, grip);
    window_->Mouse(WM_MOUSEMOVE, {grip.x + 40, grip.y + 20});
    window_->Mouse(WM_LBUTTONUP, {grip.x + 40, grip.y + 20});
    ::GetWindowRect(window_->hwnd(), &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 40);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);
    // The layout follows: the status bar is still at the bottom of the client area.
    RECT client{}, status = window_->Find(L"layout_demo_status")->GetRect();
    ::GetClientRect(window_->hwnd(), &client);
    EXPECT_EQ(status.bottom, client.bottom);
}

struct TipSearch { HWND owner; HWND found; };

BOOL CALLBACK MatchTip(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<TipSearch*>(p);
    wchar_t cls[64] = {};
    ::GetClassNameW(h, cls, 64);
    if (::GetWindow(h, GW_OWNER) == s->owner && _wcsicmp(cls, L"tooltips_class32") == 0) s->found = h;
    return TRUE;
}

// The tooltip window the skin made for `owner`, if any.
HWND TipOf(HWND owner) {
    TipSearch search = {owner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &MatchTip, (LPARAM)&search);
    return search.found;
}

// The window on screen with the pointer on its close button: the tip the skin made for it.
HWND ShownWithItsTip(DemoWindow& window) {
    ::ShowWindow(window.hwnd(), SW_SHOWNOACTIVATE);
    window.Mouse(WM_MOUSEMOVE, window.Centre(L"btn_demo_close"));
    return TipOf(window.hwnd());
}

TEST_F(SkinWindowTest, TipsFollowTheControlUnderThePointer) {
    window_->Mouse(WM_MOUSEMOVE, window_->Centre(L"btn_demo_close"));
    HWND tip = TipOf(window_->hwnd());
    ASSERT_NE(tip, nullptr);
    auto askText = [&]() -> std::wstring {
        NMTTDISPINFOW info = {};
        info.hdr.hwndFrom = tip;
        info.hdr.code = TTN_GETDISPINFOW;
        ::SendMessageW(window_->hwnd(), WM_NOTIFY, 0, (LPARAM)&info);
        return info.lpszText ? info.lpszText : L"(none)";
    };
    EXPECT_EQ(askText(), L"关闭");
    window_->Mouse(WM_MOUSEMOVE, window_->Centre(L"btn_demo_ok"));
    EXPECT_EQ(askText(), L"");
    window_->Find(L"btn_demo_ok")->SetTip(L"确认代码");
    EXPECT_EQ(askText(), L"确认代码");
}

TEST_F(SkinWindowTest, HidingTheWindowHidesItsTip) {
    ::ShowWindow(window_->hwnd(), SW_SHOWNOACTIVATE);
    window_->Mouse(WM_MOUSEMOVE, window_->Centre(L"btn_demo_close"));
    HWND tip = TipOf(window_->hwnd());
    ASSERT_NE(tip, nullptr);
    ::ShowWindow(tip, SW_SHOWNOACTIVATE);   // as when the pointer has rested on the button
    ASSERT_TRUE(::IsWindowVisible(tip));
    ::ShowWindow(window_->hwnd(), SW_HIDE);
    EXPECT_FALSE(::IsWindowVisible(tip));
}

// However the window goes off screen, every tip it owns (its own, and one another part of the
// program made for a control in it, as a chart's bar values) is gone before it: at no moment does
// a tip stand on the desktop by itself.
TEST_F(SkinWindowTest, AWindowGoingOffScreenTakesItsTipsFirst) {
    HWND w = window_->hwnd();
    HWND own = ShownWithItsTip(*window_);
    ASSERT_NE(own, nullptr);
    HWND other = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 10, 10, 100, 100, w, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    const struct {
        const char* how;
        std::function<void()> hide;
    } ways[] = {
        {"ShowWindow", [&] { ::ShowWindow(w, SW_HIDE); }},
        {"SetWindowPos", [&] {
             ::SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         }},
    };
    for (const auto& way : ways) {
        for (HWND tip : {own, other}) {
            SCOPED_TRACE(std::string(way.how) + (tip == own ? ", its own tip" : ", a tip of a control in it"));
            ::ShowWindow(w, SW_SHOWNOACTIVATE);
            ::ShowWindow(tip, SW_SHOWNOACTIVATE);   // as when the pointer has rested on the control
            ASSERT_TRUE(::IsWindowVisible(tip));
            testkit::HideWatch watch(w, tip);
            way.hide();
            ASSERT_TRUE(watch.hidden());
            EXPECT_FALSE(watch.otherShownThen()) << "the window went while its tip still showed";
            EXPECT_FALSE(::IsWindowVisible(tip));
        }
    }
    ::DestroyWindow(other);
}

// The tip control shows a tip from its own timer, which can fire after the window went off screen.
TEST_F(SkinWindowTest, ItsTipDoesNotComeUpWhileTheWindowIsOffScreen) {
    HWND w = window_->hwnd();
    HWND tip = ShownWithItsTip(*window_);
    ASSERT_NE(tip, nullptr);
    auto showTip = [&] { ::SetWindowPos(tip, HWND_TOPMOST, 0, 0, 40, 20, SWP_SHOWWINDOW | SWP_NOACTIVATE); };
    ::ShowWindow(w, SW_HIDE);
    showTip();
    EXPECT_FALSE(::IsWindowVisible(tip)) << "a tip about a hidden window stands on the desktop";
    ::ShowWindow(w, SW_SHOWNOACTIVATE);
    showTip();
    EXPECT_TRUE(::IsWindowVisible(tip));
}

TEST_F(SkinWindowTest, ImagesAndScrollValuesAreSetByTheProgram) {
    SkinPlugin* logo = window_->Find(L"img_demo_logo");
    EXPECT_TRUE(logo->SetImage(L"arrow.bmp"));
    EXPECT_FALSE(logo->SetImage(L"missing.png"));
    RECT r = logo->GetRect();
    auto dib = Render();
    // arrow.bmp's corner is dark grey (24, 24, 24), stretched over the image control.
    EXPECT_TRUE(dib->AllPixels({r.left, r.top, r.left + 3, r.top + 3}, RGB(24, 24, 24)));
    SkinPlugin* scroll = window_->Find(L"scroll_demo_quotes");
    scroll->SetScrollRange(0, 50, 10);
    scroll->SetScrollPos(70);
    EXPECT_EQ(scroll->GetScrollPos(), 40);   // clamped to max - page
    scroll->SetScrollPos(-5);
    EXPECT_EQ(scroll->GetScrollPos(), 0);
    SkinPlugin* progress = window_->Find(L"progress_demo_load");
    progress->SetCheck(250);
    EXPECT_EQ(progress->GetCheck(), 100);
}

TEST_F(SkinWindowTest, ChildWindowsAreSkinnedInPlace) {
    DemoWindow child(style_, L"demo_wnd", window_->hwnd());
    ASSERT_TRUE(child.attached());
    // A child keeps its style and the size its parent gives it; the layout follows that size.
    EXPECT_NE(::GetWindowLongPtrW(child.hwnd(), GWL_STYLE) & WS_CHILD, 0);
    RECT client{};
    ::GetClientRect(child.hwnd(), &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(child.Find(L"layout_demo_status")->GetRect().bottom, 200);
    ::SetWindowPos(child.hwnd(), nullptr, 0, 0, 600, 400, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(child.Find(L"layout_demo_status")->GetRect().bottom, 400);
    child.Click(L"chk_demo_sound");
    EXPECT_EQ(child.events.back(), (Event{L"chk_demo_sound", SKIN_EVENT_CHECK, 1, 0}));
    EXPECT_TRUE(window_->events.empty());
    // The caption of a child window moves nothing.
    RECT before{}, after{};
    ::GetWindowRect(child.hwnd(), &before);
    POINT title = child.Centre(L"static_demo_title");
    child.Mouse(WM_LBUTTONDOWN, title);
    child.Mouse(WM_MOUSEMOVE, {title.x + 20, title.y});
    child.Mouse(WM_LBUTTONUP, {title.x + 20, title.y});
    ::GetWindowRect(child.hwnd(), &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
}

// The skinned windows under one top-level window paint through one back buffer: each picture
// stays exactly what that window alone draws, whichever window painted before it, also when the
// page is smaller than the window and shows another state.
TEST_F(SkinWindowTest, APageAndItsWindowPaintThroughOneBufferUnmixed) {
    ::SetWindowPos(window_->hwnd(), nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOMOVE);
    auto same = [](const testkit::DibSurface& a, const testkit::DibSurface& b) {
        return a.width() == b.width() && a.height() == b.height() &&
               std::memcmp(a.bits(), b.bits(), sizeof(DWORD) * a.width() * a.height()) == 0;
    };
    const auto windowAlone = Render();
    DemoWindow page(style_, L"demo_wnd", window_->hwnd());
    ASSERT_TRUE(page.attached());
    ::SetWindowPos(page.hwnd(), nullptr, 0, 0, 420, 320, SWP_NOZORDER | SWP_NOMOVE);
    // The page shows a selected row, its window none.
    page.Find(L"list_demo_quotes")->SetSel(page.Find(L"layout_demo_quote_1"));
    const RECT row = page.Find(L"layout_demo_quote_1")->GetRect();
    const RECT marked = {row.left, row.top, row.left + 5, row.bottom};
    const auto pageAlone = Render(page.hwnd());
    EXPECT_TRUE(pageAlone->AllPixels(marked, RGB(0x28, 0x3c, 0x64)));
    EXPECT_TRUE(same(*windowAlone, *Render())) << "the window after its page painted";
    EXPECT_TRUE(same(*pageAlone, *Render(page.hwnd()))) << "the page after its window painted";
    EXPECT_FALSE(Render()->AllPixels(marked, RGB(0x28, 0x3c, 0x64))) << "the window shows no selected row";
}

TEST_F(SkinWindowTest, LongListsScrollByWheelAndKeepTheSelectedRowInView) {
    SkinPlugin* list = window_->Find(L"list_demo_quotes");
    SkinPlugin* templ = window_->Find(L"layout_demo_quote_template_");
    SkinPlugin* after = templ;
    for (int i = 0; i < 40; ++i) {
        after = Plugin_Clone(templ, list, after);
        Plugin_SetVisible(after, 1);
    }
    RECT view = list->GetRect();
    SkinPlugin* first = window_->Find(L"layout_demo_quote_template_0");
    const int top = first->GetRect().top;

    POINT inside = window_->Centre(L"list_demo_quotes");
    ::ClientToScreen(window_->hwnd(), &inside);
    ::SendMessageW(window_->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(inside.x, inside.y));
    EXPECT_LT(first->GetRect().top, top);
    for (int i = 0; i < 100; ++i)   // far past the end: stops at the last row
        ::SendMessageW(window_->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(inside.x, inside.y));
    RECT last = list->GetChildAt(list->GetChildCount() - 1)->GetRect();
    EXPECT_LE(last.bottom, view.bottom);
    EXPECT_GT(last.bottom, view.bottom - 30);

    list->SetListKeyboard(TRUE);
    ASSERT_TRUE(SetFocusPlugin(window_->hwnd(), list));
    window_->Key(VK_HOME);
    RECT sel = list->GetSel()->GetRect();
    EXPECT_GE(sel.top, view.top);
    EXPECT_EQ(list->GetSel(), first);
    window_->Key(VK_END);
    sel = list->GetSel()->GetRect();
    EXPECT_LE(sel.bottom, view.bottom);
    EXPECT_GE(sel.top, view.top);
}

}  // namespace

namespace {

// The window's client area as the screen shows it.
std::vector<DWORD> CaptureClient(HWND hwnd) {
    RECT client{};
    ::GetClientRect(hwnd, &client);
    testkit::DibSurface surface(client.right, client.bottom);
    HDC dc = ::GetDC(hwnd);
    ::BitBlt(surface.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(hwnd, dc);
    ::GdiFlush();
    return std::vector<DWORD>(surface.bits(), surface.bits() + client.right * client.bottom);
}

// Where two captures of a window `width` pixels wide differ: the box around the differing pixels.
std::string WhereDiffers(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width) {
    RECT diff = {width, (LONG)(a.size() / width), 0, 0};
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
            const LONG x = (LONG)(i % width), y = (LONG)(i / width);
            diff = {std::min(diff.left, x), std::min(diff.top, y), std::max(diff.right, x + 1), std::max(diff.bottom, y + 1)};
        }
    return "differs in " + std::to_string(diff.left) + "," + std::to_string(diff.top) + " - " +
           std::to_string(diff.right) + "," + std::to_string(diff.bottom);
}

}  // namespace

// An update region of many separate parts is painted part by part, each as a full repaint
// paints it, and nothing between the parts is painted: a control changed but not invalidated,
// inside the box around the parts, still shows what it showed.
TEST_F(SkinWindowTest, ManySeparatePartsPaintAsAFullRepaintAndNothingBetweenThem) {
    HWND hwnd = window_->hwnd();
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    auto capture = [&] { return CaptureClient(hwnd); };
    const std::vector<DWORD> before = capture();
    SkinPlugin* title = window_->Find(L"static_demo_title");
    ASSERT_NE(title, nullptr);
    const std::wstring titleText = title->GetText();
    const RECT titleRect = title->GetRect();
    title->SetText(L"not invalidated");   // changed, but no part covers it
    const wchar_t* prices[] = {L"static_demo_price_1", L"static_demo_price_2", L"static_demo_price_3"};
    for (size_t i = 0; i < 3; ++i) {
        SkinPlugin* price = window_->Find(prices[i]);
        ASSERT_NE(price, nullptr);
        price->SetText(i == 0 ? L"1.25" : i == 1 ? L"6000" : L"7.5");
        const RECT r = price->GetRect();
        ::InvalidateRect(hwnd, &r, FALSE);
    }
    // Small parts spread over the window, around the title but none on it (nor on the side
    // column, where the edit windows lie over the skin): more than a few.
    const RECT side = window_->Find(L"layout_demo_side")->GetRect();
    int parts = 3;
    for (int x = 4; x < side.left - 8; x += 120)
        for (int y = 4; y < client.bottom - 8; y += 100) {
            const RECT r = {x, y, x + 5, y + 5};
            RECT onTitle;
            if (::IntersectRect(&onTitle, &r, &titleRect)) continue;
            ::InvalidateRect(hwnd, &r, FALSE);
            ++parts;
        }
    ASSERT_GT(parts, 12);
    ::UpdateWindow(hwnd);
    const std::vector<DWORD> painted = capture();
    // The picture a full repaint gives, with the title as it was.
    title->SetText(titleText.c_str());
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::vector<DWORD> full = capture();
    EXPECT_TRUE(painted == full) << WhereDiffers(painted, full, client.right);
    EXPECT_FALSE(full == before) << "the prices changed";
    ::ShowWindow(hwnd, SW_HIDE);
}

// Painting at once, as a live list takes a row at its end and drops its first: what the screen
// shows of the list moves up a row by a copy, and only the strip that opens, the list's top edge
// and a field elsewhere are painted. Nothing is left owed, the window shows what a full repaint
// shows, and a control changed outside the region still shows what it showed. With a paint owed
// inside the moved part, or the window hidden, nothing moves or is drawn and FALSE comes back.
TEST_F(SkinWindowTest, PaintingAtOnceMovesAListOnScreenAndPaintsOnlyTheRegion) {
    HWND hwnd = window_->hwnd();
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    SkinPlugin* list = window_->Find(L"list_demo_quotes");
    SkinPlugin* templ = window_->Find(L"layout_demo_quote_template_");
    ASSERT_TRUE(list && templ);
    SkinPlugin* last = list->GetChildAt(list->GetChildCount() - 1);
    int made = 0;
    auto addRow = [&] {
        last = Plugin_Clone(templ, list, last);
        ASSERT_NE(last, nullptr);
        Plugin_SetVisible(last, 1);
        last->GetChildAt(0)->SetText(std::to_wstring(1000 + made).c_str());
        last->GetChildAt(2)->SetText(made % 3 ? L"1.25" : L"300.5");
        ++made;
    };
    for (int i = 0; i < 30; ++i) addRow();
    POINT inside = window_->Centre(L"list_demo_quotes");
    ::ClientToScreen(hwnd, &inside);
    for (int i = 0; i < 100; ++i)   // to the end of the list
        ::SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(inside.x, inside.y));
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const RECT view = list->GetRect();
    const RECT moved = {view.left, view.top + 1, view.right, view.bottom - 1};
    const int row = last->GetRect().bottom - last->GetRect().top;
    ASSERT_GT(row, 0);

    // Refused: a paint owed inside the moved part, and a hidden window. Nothing changes on screen.
    const std::vector<DWORD> before = CaptureClient(hwnd);
    SkinPlugin* status = window_->Find(L"static_demo_status");
    ASSERT_NE(status, nullptr);
    const RECT statusRect = status->GetRect();
    quor::unique_hrgn field(::CreateRectRgnIndirect(&statusRect));
    const RECT owedInList = {view.left + 10, (view.top + view.bottom) / 2, view.left + 20, (view.top + view.bottom) / 2 + 4};
    ::InvalidateRect(hwnd, &owedInList, FALSE);
    status->SetText(L"已更新");
    EXPECT_FALSE(Plugin_PaintNow(list, field.get(), &moved, -row));
    EXPECT_TRUE(CaptureClient(hwnd) == before);
    ::ValidateRect(hwnd, nullptr);
    ::ShowWindow(hwnd, SW_HIDE);
    EXPECT_FALSE(Plugin_PaintNow(list, field.get(), &moved, -row));
    ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    status->SetText(L"连接正常");
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    // A row in at the end, the first one out: the rows in view stand a row higher.
    SkinPlugin* first = nullptr;
    for (int i = 0; i < list->GetChildCount() && !first; ++i)
        if (list->GetChildAt(i)->IsShown()) first = list->GetChildAt(i);
    addRow();
    Plugin_Delete(first);
    status->SetText(L"已更新");
    SkinPlugin* title = window_->Find(L"static_demo_title");
    const std::wstring titleText = title->GetText();
    title->SetText(L"not painted");   // changed, but outside the region
    quor::unique_hrgn region(::CreateRectRgn(view.left, view.bottom - 1 - row, view.right, view.bottom));
    quor::unique_hrgn edge(::CreateRectRgn(view.left, view.top, view.right, view.top + 1));
    ::CombineRgn(region.get(), region.get(), edge.get(), RGN_OR);
    ::CombineRgn(region.get(), region.get(), field.get(), RGN_OR);
    ASSERT_TRUE(Plugin_PaintNow(list, region.get(), &moved, -row));
    quor::unique_hrgn owed(::CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(::GetUpdateRgn(hwnd, owed.get(), FALSE), NULLREGION);
    const std::vector<DWORD> painted = CaptureClient(hwnd);
    title->SetText(titleText.c_str());
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const std::vector<DWORD> full = CaptureClient(hwnd);
    EXPECT_TRUE(painted == full) << WhereDiffers(painted, full, client.right);
    EXPECT_FALSE(full == before) << "the list moved and the status changed";
    ::ShowWindow(hwnd, SW_HIDE);
}
