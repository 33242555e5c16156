// The product skins load with the base styles every window uses, and windows of the MFC layer
// take a skin layout the way the product's windows do: a CDialog from its template and a
// CFrameWnd attach their layouts in their creation handlers and are driven through SkinTest_*.
// The layouts are the sample windows of tests/samples, added to a copy of the product skin the
// way FORMAT.md tells to add a window.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CDialog.h"
#include "CFrameWnd.h"
#include "quorguibase.h"
#include "skin_fixture.h"
#include "skin_test_resource.h"
#include "testkit.h"

namespace {

// ---- The product skins -------------------------------------------------------------------------

// The base styles every window of the terminal is built from.
const wchar_t* const kBaseStyles[] = {
    L"base_window_style", L"base_caption_style", L"base_caption_title_style", L"base_sysbtn_style",
    L"base_sysbtn_close_style", L"base_sysbtn_max_style", L"base_separator_style", L"base_panel_style",
    L"base_statusbar_style", L"base_grip_style", L"base_title_style", L"base_text_style", L"base_text_right_style",
    L"base_label_style", L"base_hint_style", L"base_multiline_style", L"base_link_style", L"base_button_style",
    L"base_button_primary_style", L"base_check_style", L"base_option_style", L"base_tab_style", L"base_edit_style",
    L"base_list_style", L"base_list_header_style", L"base_list_header_right_style", L"base_list_row_style",
    L"base_list_cell_style", L"base_list_cell_right_style", L"base_list_code_style", L"base_scrollbar_style",
    L"base_menu_style", L"base_menuitem_style", L"base_menusep_style", L"base_progress_style"};

TEST(ProductSkins, TheTerminalSkinLoadsWithItsBaseStyles) {
    HSKINSTYLE h = LoadStyleW(L"fskin\\config.xml");
    ASSERT_NE(h, nullptr) << SkinGetLastError();
    for (const wchar_t* name : kBaseStyles) EXPECT_NE(GetStyleByName(h, name), nullptr) << name;
    // The dark look: black windows, light text.
    EXPECT_EQ(GetStyleByName(h, L"base_window_style")->GetBackColor(SKIN_STATE_NORMAL), RGB(0, 0, 0));
    EXPECT_EQ(GetStyleByName(h, L"base_text_style")->GetTextColor(SKIN_STATE_NORMAL), RGB(0xc8, 0xc8, 0xc8));
    ReleaseStyle(h);
}

TEST(ProductSkins, ValuesRiseRedFallGreenAndStayGrey) {
    HSKINSTYLE h = LoadStyleW(L"fskin\\config.xml");
    ASSERT_NE(h, nullptr);
    const COLORREF red = RGB(0xff, 0x32, 0x32), green = RGB(0x00, 0xd2, 0x00), grey = RGB(0xa8, 0xa8, 0xa8);
    struct Case {
        const wchar_t* style;
        COLORREF text;
    } cases[] = {
        {L"minute_chart_frame_wnd_right_red_style", red},         {L"minute_chart_frame_wnd_right_green_style", green},
        {L"minute_chart_frame_wnd_right_text_style", grey},       {L"minute_chart_frame_wnd_right_large_red_style", red},
        {L"minute_chart_frame_wnd_right_large_green_style", green}, {L"minute_chart_frame_wnd_right_large_text_style", grey},
        {L"minute_chart_frame_wnd_left_red_style", red},          {L"minute_chart_frame_wnd_left_green_style", green},
        {L"minute_chart_frame_wnd_left_large_red_style", red},    {L"minute_chart_frame_wnd_left_large_green_style", green},
        {L"minute_chart_frame_wnd_left_large_text_style", grey},  {L"minute_chart_frame_wnd_mid_red_style", red},
        {L"minute_chart_frame_wnd_mid_green_style", green},       {L"minute_chart_frame_wnd_center_text_style", grey},
    };
    for (const Case& c : cases) {
        SkinStyle* s = GetStyleByName(h, c.style);
        ASSERT_NE(s, nullptr) << c.style;
        EXPECT_EQ(s->GetTextColor(SKIN_STATE_NORMAL), c.text) << c.style;
    }
    ReleaseStyle(h);
}

// ---- A copy of the product skin with the sample windows added ------------------------------------

// Copies a folder and everything below it.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
    if (!::CreateDirectoryW(to.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    WIN32_FIND_DATAW fd;
    quor::unique_find find(::FindFirstFileW((from + L"\\*").c_str(), &fd));
    if (!find) return false;
    bool ok = true;
    do {
        std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ok &= CopyTree(from + L"\\" + name, to + L"\\" + name);
        else ok &= ::CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) != FALSE;
    } while (::FindNextFileW(find.get(), &fd));
    return ok;
}

// fskin with sample_dlg and sample_frame added: their files beside config.xml, one line each in it.
class SampleSkin {
public:
    SampleSkin() {
        const std::wstring folder = home_.File(L"fskin");
        EXPECT_TRUE(CopyTree(L"fskin", folder));
        std::string config = testkit::ReadFileBytes(folder + L"\\config.xml");
        std::string lines;
        for (const char* window : {"sample_dlg", "sample_frame"}) {
            std::wstring file = std::wstring(window, window + strlen(window)) + L".xml";
            EXPECT_TRUE(::CopyFileW((L"skin_samples\\" + file).c_str(), (folder + L"\\" + file).c_str(), FALSE));
            lines += std::string("  <window name=\"") + window + "\" file=\"" + window + ".xml\"/>\n";
        }
        size_t end = config.rfind("</skin>");
        EXPECT_NE(end, std::string::npos);
        config.insert(end, lines);
        quor::unique_file out(::CreateFileW((folder + L"\\config.xml").c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(out.get(), config.data(), (DWORD)config.size(), &written, nullptr));
        out.reset();
        handle_ = LoadStyleW((folder + L"\\config.xml").c_str());
        EXPECT_NE(handle_, nullptr) << "sample skin: " << SkinGetLastError();
    }
    ~SampleSkin() { ReleaseStyle(handle_); }
    SampleSkin(const SampleSkin&) = delete;
    SampleSkin& operator=(const SampleSkin&) = delete;
    HSKINSTYLE handle() const { return handle_; }
private:
    testkit::TempHome home_;
    HSKINSTYLE handle_ = nullptr;
};

HSKINSTYLE g_style = nullptr;   // the skin the sample windows attach (as the product keeps its one)

// ---- The sample dialog: a CDialog from template IDD_SKIN_SAMPLE ---------------------------------

class CSampleDlg : public CDialog {
public:
    CSampleDlg() : CDialog(IDD_SKIN_SAMPLE) {}
    bool attached = false;
    std::vector<std::wstring> calls;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CDialog::OnCreate(cs) == -1) return -1;
        attached = WindowManager_Attach(g_style, m_hWnd, L"sample_dlg") != FALSE;
        return attached ? 0 : -1;
    }
    afx_msg LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }
    LRESULT OnOkClick(SkinPlugin*, int, int) {
        calls.push_back(L"ok");
        OnOK();
        return 0;
    }
    LRESULT OnCancelClick(SkinPlugin*, int, int) {
        calls.push_back(L"cancel");
        OnCancel();
        return 0;
    }
    LRESULT OnCheck(SkinPlugin* c, int state, int) {
        calls.push_back(std::wstring(c->GetName()) + L"=" + std::to_wstring(state));
        return 0;
    }
    static const SkinEventRow<CSampleDlg> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};

const SkinEventRow<CSampleDlg> CSampleDlg::kSkinEvents[] = {
    {L"btn_sample_ok", SKIN_EVENT_CLICK, &CSampleDlg::OnOkClick},
    {L"btn_sample_cancel", SKIN_EVENT_CLICK, &CSampleDlg::OnCancelClick},
    {L"chk_sample_*", SKIN_EVENT_CHECK, &CSampleDlg::OnCheck},
    {nullptr, 0, nullptr}};

BEGIN_MESSAGE_MAP(CSampleDlg, CDialog)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CSampleDlg::OnSkinNotify)
END_MESSAGE_MAP()

class SkinnedMfcWindows : public ::testing::Test {
protected:
    void SetUp() override { g_style = skin_.handle(); ASSERT_NE(g_style, nullptr); }
    void TearDown() override { g_style = nullptr; }
    SampleSkin skin_;
};

TEST_F(SkinnedMfcWindows, ADialogFromItsTemplateIsSkinnedAndDrivenByTheTestApi) {
    CSampleDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SKIN_SAMPLE));
    ASSERT_TRUE(dlg.attached);
    // The template's frame gave way to the skin's: no system caption, the skin window's size.
    EXPECT_EQ(::GetWindowLongPtrW(dlg.m_hWnd, GWL_STYLE) & WS_CAPTION, 0);
    RECT client{};
    ::GetClientRect(dlg.m_hWnd, &client);
    EXPECT_EQ(client.right, 600);
    EXPECT_EQ(client.bottom, 420);

    SkinControlInfo info;
    ASSERT_TRUE(SkinTest_GetInfo(SkinTest_FindControl(dlg.m_hWnd, L"radio_sample_above"), &info));
    EXPECT_EQ(info.check, 1);
    EXPECT_STREQ(info.style, L"base_option_style");
    ASSERT_TRUE(SkinTest_Click(SkinTest_FindControl(dlg.m_hWnd, L"chk_sample_popup")));
    ASSERT_TRUE(SkinTest_Click(SkinTest_FindControl(dlg.m_hWnd, L"chk_sample_sound")));
    EXPECT_EQ(dlg.calls, (std::vector<std::wstring>{L"chk_sample_popup=1", L"chk_sample_sound=0"}));
    dlg.DestroyWindow();
}

TEST_F(SkinnedMfcWindows, AModalDialogEndsThroughItsSkinButtons) {
    struct Case {
        const wchar_t* button;
        INT_PTR result;
    };
    // The close button's action closes the window, which a dialog takes as Cancel.
    for (const Case& c : {Case{L"btn_sample_ok", IDOK}, Case{L"btn_sample_cancel", IDCANCEL},
                          Case{L"btn_sample_close", IDCANCEL}}) {
        CSampleDlg dlg;
        testkit::TimerScript script([&] { EXPECT_TRUE(SkinTest_Click(SkinTest_FindControl(dlg.m_hWnd, c.button))); });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.button;
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
}

// ---- The sample frame: a CFrameWnd ----------------------------------------------------------------

class CSampleFrame : public CFrameWnd {
public:
    std::vector<std::wstring> events;
    static int alive;
    CSampleFrame() { ++alive; }
    ~CSampleFrame() override { --alive; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        return WindowManager_Attach(g_style, m_hWnd, L"sample_frame") ? 0 : -1;
    }
    afx_msg LRESULT OnSkinNotify(WPARAM wParam, LPARAM lParam) { return DispatchSkinEvent(this, kSkinEvents, wParam, lParam); }
    LRESULT OnTab(SkinPlugin* c, int chosen, int) {
        events.push_back(std::wstring(c->GetName()) + L" " + std::to_wstring(chosen));
        return 0;
    }
    LRESULT OnMaxRestore(SkinPlugin*, int checked, int) {
        events.push_back(checked ? L"maximise" : L"restore");
        return 0;
    }
    static const SkinEventRow<CSampleFrame> kSkinEvents[];
    DECLARE_MESSAGE_MAP()
};
int CSampleFrame::alive = 0;

const SkinEventRow<CSampleFrame> CSampleFrame::kSkinEvents[] = {
    {L"radio_frame_tab_*", SKIN_EVENT_RADIO, &CSampleFrame::OnTab},
    {L"chk_frame_max_restore", SKIN_EVENT_CHECK, &CSampleFrame::OnMaxRestore},
    {nullptr, 0, nullptr}};

BEGIN_MESSAGE_MAP(CSampleFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_SKIN_NOTIFY, &CSampleFrame::OnSkinNotify)
END_MESSAGE_MAP()

TEST_F(SkinnedMfcWindows, AFrameIsSkinnedDrivenAndClosedByItsSkin) {
    auto* frame = new CSampleFrame;   // frames delete themselves when their window goes
    ASSERT_TRUE(frame->Create(nullptr, L"Corvane贵金属"));
    HWND hwnd = frame->m_hWnd;
    RECT client{};
    ::GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 440);

    ASSERT_TRUE(SkinTest_Click(SkinTest_FindControl(hwnd, L"radio_frame_tab_list")));
    ASSERT_TRUE(SkinTest_Click(SkinTest_FindControl(hwnd, L"chk_frame_max_restore")));
    EXPECT_EQ(frame->events, (std::vector<std::wstring>{L"radio_frame_tab_index 0", L"radio_frame_tab_list 1",
                                                        L"maximise"}));
    // A page window of the program sits in the skin's placeholder.
    HWND page = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr, nullptr, nullptr);
    SkinPlugin* slot = SkinTest_FindControl(hwnd, L"hwndobj_frame_page");
    slot->PutWindow(page);
    RECT want = slot->GetRect(), got{};
    ::GetWindowRect(page, &got);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_TRUE(::EqualRect(&want, &got));

    // The close button asks the window to close; the frame goes, and deletes itself.
    ASSERT_TRUE(SkinTest_Click(SkinTest_FindControl(hwnd, L"btn_frame_close")));
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(hwnd); }));
    EXPECT_EQ(CSampleFrame::alive, 0);
}

TEST_F(SkinnedMfcWindows, AWorkerShowsASkinnedModalDialogThroughTheUiThread) {
    // The login worker's way of showing a prompt: the dialog runs on the UI thread, whose frame
    // (or dialog) stands in for the worker; the worker gets the dialog's result.
    auto* frame = new CSampleFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"Corvane贵金属"));
    struct Prompt {
        CSampleDlg dlg;
        DWORD ranOn = 0;
    } prompt;
    std::atomic<bool> done{false};
    INT_PTR result = 0;
    std::thread worker([&] {
        result = SkinRunOnUiThread(frame->m_hWnd, [](void* p) -> INT_PTR {
            auto* prompt = static_cast<Prompt*>(p);
            prompt->ranOn = ::GetCurrentThreadId();
            testkit::TimerScript script([prompt] {
                SkinTest_Click(SkinTest_FindControl(prompt->dlg.m_hWnd, L"btn_sample_ok"));
            });
            return prompt->dlg.DoModal();
        }, &prompt);
        done = true;
    });
    EXPECT_TRUE(testkit::PumpUntil([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(prompt.ranOn, ::GetCurrentThreadId());
    EXPECT_EQ(prompt.dlg.calls, std::vector<std::wstring>{L"ok"});
    frame->DestroyWindow();
}

// ---- The picture of the base skin -----------------------------------------------------------------

struct SampleQuote {
    const wchar_t* code;
    const wchar_t* name;
    const wchar_t* last;
    const wchar_t* change;
    int direction;   // 1 rising, -1 falling, 0 unchanged
};

const SampleQuote kQuotes[] = {
    {L"AUT+D", L"黄金延期", L"412.50", L"+2.40", 1},   {L"AGT+D", L"白银延期", L"5123", L"-17", -1},
    {L"mAUT+D", L"迷你黄金延期", L"412.38", L"+2.28", 1}, {L"AU9999", L"黄金9999", L"411.95", L"+1.65", 1},
    {L"XAGUSD", L"现货白银", L"23.18", L"0.00", 0},    {L"XAUUSD", L"现货黄金", L"1968.40", L"-3.20", -1},
    {L"600000", L"浦发银行", L"7.32", L"+0.02", 1},    {L"000001", L"平安银行", L"11.05", L"-0.07", -1},
    {L"600519", L"贵州茅台", L"1688.00", L"0.00", 0},  {L"000858", L"五粮液", L"142.36", L"+1.12", 1},
    {L"601318", L"中国平安", L"45.20", L"-0.35", -1},  {L"IF2403", L"沪深300指数期货", L"3512.4", L"+8.6", 1},
};

// The value style of a figure against its reference, as every window picks it.
const wchar_t* ValueStyle(int direction) {
    return direction > 0 ? L"minute_chart_frame_wnd_right_red_style"
           : direction < 0 ? L"minute_chart_frame_wnd_right_green_style"
                           : L"minute_chart_frame_wnd_right_text_style";
}

TEST_F(SkinnedMfcWindows, TheBaseSkinOnASampleDialog) {
    CSampleDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_SKIN_SAMPLE));
    HWND hwnd = dlg.m_hWnd;
    SkinPlugin* list = GetPluginByName(hwnd, L"list_sample_quotes");
    SkinPlugin* templ = GetPluginByName(hwnd, L"layout_sample_row_");
    SkinPlugin* after = templ;
    for (const SampleQuote& q : kQuotes) {
        SkinPlugin* row = Plugin_Clone(templ, list, after);
        ASSERT_NE(row, nullptr);
        const wchar_t* texts[] = {q.code, q.name, q.last, q.change};
        for (int i = 0; i < 4; ++i) row->GetChildAt(i)->SetText(texts[i]);
        row->GetChildAt(2)->SetStyle(ValueStyle(q.direction));
        row->GetChildAt(3)->SetStyle(ValueStyle(q.direction));
        Plugin_SetVisible(row, 1);
        after = row;
    }
    list->SetSel(GetPluginByName(hwnd, L"layout_sample_row_0"));
    ::SetWindowPos(hwnd, nullptr, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetFocusPlugin(hwnd, list);   // the keyboard in the list, as after a click on a row
    GetPluginByName(hwnd, L"edit_sample_price")->SetText(L"415.00");   // the caret after the text

    auto shot = testkit::CaptureWindow(hwnd, testkit::ShotArea::kWindow);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), 600);
    EXPECT_EQ(shot->height(), 420);
    // The body is black; the primary button is red; a rising price is drawn in red.
    RECT ok = GetPluginByName(hwnd, L"btn_sample_ok")->GetRect();
    EXPECT_EQ(shot->Pixel(ok.left + 3, ok.top + 3), RGB(0xc6, 0x28, 0x28));
    RECT body = GetPluginByName(hwnd, L"layout_sample_side")->GetRect();
    EXPECT_EQ(shot->Pixel(body.right - 2, body.bottom - 40), RGB(0, 0, 0));
    EXPECT_TRUE(testkit::SaveDocsScreenshot(hwnd, L"base_skin_dialog"));
    dlg.DestroyWindow();
}

}  // namespace
