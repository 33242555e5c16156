// The keyboard wizard as a user drives it: typing into the frame's code box over quotesim's
// universe, the rows it shows, the arrow keys at the edges, Enter and a row's activation.
#include <gtest/gtest.h>

#include <string>

#include "CDlgKeynav.h"
#include "SkinHelpers.h"
#include "keynav_universe.h"
#include "quormessages.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

// Drives the wizard's popup by typing, arrow keys, Enter and row activation, and reads back the
// rows it shows. A plain host window carries the code box in place of the main frame, and a
// recorder window receives the commands the wizard posts. Type fills the box and then opens the
// wizard or searches again, after which OnKey moves the selection or chooses. A row is found by
// this template name followed by its result index. The quote store is shared, so a test that
// replaces its lists loads the universe again.
const wchar_t kTemplate[] = L"layout_self_choose_stock_dlg_popup_wnd_list_item_template_";

class KeynavWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { keynavtest::LoadUniverse(); }
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr) << SkinGetLastError();
        SetSkinStyle(style);
        // A frame-like host carrying the code box, low enough on the screen for the popup above it.
        WNDCLASSEXW wc = {sizeof wc};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        // The class is registered anew in every SetUp. From the second test on that call fails
        // because the name is taken, and the first registration goes on serving.
        wc.lpszClassName = L"KeynavTestHost";
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        ::RegisterClassExW(&wc);
        ASSERT_TRUE(hostWnd.CreateEx(0, L"KeynavTestHost", L"", WS_POPUP | WS_VISIBLE, 20, 300, 1400, 420, nullptr, nullptr)) << GetLastError();
        host = hostWnd.m_hWnd;
        ASSERT_TRUE(WindowManager_Attach(style, host, L"mainframe")) << SkinGetLastError();
        ::MoveWindow(host, 20, 300, 1400, 420, TRUE);
        // The box is a plugin of the mainframe layout, so it can be found only after the attach
        // above.
        edit = GetPluginByName(host, L"edit_self_choose_stock");
        ASSERT_NE(edit, nullptr);
        wizard.SetMainFrame(recorder.hwnd());
    }
    void TearDown() override {
        // The wizard goes first, since its anchor is a plugin of the host window destroyed next.
        wizard.Close();
        if (hostWnd.m_hWnd) hostWnd.DestroyWindow();
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
    }
    // Types `text` into the box and lets the wizard open or search again.
    void Type(const wchar_t* text) {
        edit->SetText(text);
        // Closing the wizard clears its anchor, so it is set again for the first text typed after
        // a close.
        if (!wizard.Anchor()) wizard.SetAnchor(edit, host);
        if (wizard.IsOpen()) wizard.Search();
        else wizard.Open();
        testkit::PumpPending();
    }
    std::wstring RowText(int row, int column) {
        SkinPlugin* r = GetPluginByName(wizard.m_hWnd, (std::wstring(kTemplate) + std::to_wstring(row)).c_str());
        if (!r || column >= r->GetChildCount()) return L"<none>";
        return r->GetChildAt(column)->GetText();
    }
    int RowCount() {
        // The rows are the siblings that follow the template. The template itself is not counted,
        // and without one the count is 0.
        SkinPlugin* templ = GetPluginByName(wizard.m_hWnd, kTemplate);
        int n = 0;
        for (SkinPlugin* r = templ ? templ->GetNextPlugin() : nullptr; r; r = r->GetNextPlugin()) ++n;
        return n;
    }
    void Shot(const wchar_t* name) {
        EXPECT_TRUE(testkit::SaveDocsScreenshot(wizard.m_hWnd, name, testkit::ShotArea::kWindow));
    }

    HSKINSTYLE style = nullptr;
    CWnd hostWnd;
    HWND host = nullptr;
    SkinPlugin* edit = nullptr;
    testkit::RecorderWindow recorder;
    CDlgKeynav wizard;
};

TEST_F(KeynavWindow, TypedTextsShowTheirFirstEightResultsAboveTheBox) {
    struct Case { const wchar_t* typed; const wchar_t* shot; };
    for (const Case& c : {Case{L"000001", L"keynav_000001"}, Case{L"hj", L"keynav_pinyin_hj"}, Case{L"pa", L"keynav_pinyin_pa"},
                          Case{L"AU", L"keynav_AU"}}) {
        SCOPED_TRACE(c.typed);
        Type(c.typed);
        ASSERT_TRUE(wizard.IsOpen());
        const auto& results = wizard.Results();
        // No more than kKeynavRows rows exist at a time, however many results the search found.
        ASSERT_EQ(RowCount(), std::min<int>((int)results.size(), kKeynavRows));
        for (int i = 0; i < RowCount(); ++i) {
            EXPECT_EQ(RowText(i, 0), results[i].code);
            EXPECT_EQ(RowText(i, 1), results[i].name);
            EXPECT_EQ(RowText(i, 2), results[i].pinyin);
        }
        EXPECT_EQ(wizard.SelectedResult(), results.empty() ? -1 : 0);
        Shot(c.shot);
    }
    // Placed over the box: 110 px further left, its bottom 31 px above the box's bottom.
    RECT box = edit->GetRect(), popup = {};
    ::MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&box), 2);
    ::GetWindowRect(wizard.m_hWnd, &popup);
    EXPECT_EQ(popup.left, box.left - 110);
    // The right edges line up, so the popup is 110 px wider than the box.
    EXPECT_EQ(popup.right, box.right);
    EXPECT_EQ(popup.bottom, box.bottom - 31);
    EXPECT_EQ(popup.bottom - popup.top, 236);
    // The box emptied closes the popup.
    Type(L"");
    // The popup was open, so Type ran Search, and it is the search on an empty box that closes it.
    // The anchor must go too, because Type sets one only when it finds none.
    EXPECT_FALSE(wizard.IsOpen());
    EXPECT_EQ(wizard.Anchor(), nullptr);
    EXPECT_EQ(wizard.m_hWnd, nullptr);
}

TEST_F(KeynavWindow, ArrowKeysMoveTheSelectionAndScrollTheRowsAtTheEdges) {
    Type(L"60");
    const int total = (int)wizard.Results().size();
    // Ten results at least, so that the list can still scroll when the selection stands on the
    // eighth row.
    ASSERT_GT(total, kKeynavRows + 1);
    // Seven steps take the selection from 0 to 7, the bottom one of the eight rows shown.
    for (int i = 1; i < kKeynavRows; ++i) ASSERT_TRUE(wizard.OnKey(VK_DOWN));
    EXPECT_EQ(wizard.SelectedResult(), 7);
    EXPECT_EQ(wizard.FirstShown(), 0);
    wizard.OnKey(VK_DOWN);   // at the bottom row: the rows move by one
    EXPECT_EQ(wizard.FirstShown(), 1);
    EXPECT_EQ(wizard.SelectedResult(), 8);
    EXPECT_EQ(RowCount(), kKeynavRows);
    // Results 1 to 8 are on show now: row 8 has been added and row 0 removed.
    EXPECT_EQ(RowText(8, 0), wizard.Results()[8].code);
    EXPECT_EQ(RowText(0, 0), L"<none>");
    // Seven steps up lead from 8 to 1, now the top row, and nothing scrolls on the way.
    for (int i = 0; i < kKeynavRows - 1; ++i) wizard.OnKey(VK_UP);
    EXPECT_EQ(wizard.SelectedResult(), 1);
    EXPECT_EQ(wizard.FirstShown(), 1);
    // The selection stands on the top row, so this step moves the rows back by one along with it.
    wizard.OnKey(VK_UP);
    EXPECT_EQ(wizard.FirstShown(), 0);
    EXPECT_EQ(wizard.SelectedResult(), 0);
    wizard.OnKey(VK_UP);   // result 0: nothing
    EXPECT_EQ(wizard.FirstShown(), 0);
    EXPECT_EQ(wizard.SelectedResult(), 0);
}

TEST_F(KeynavWindow, WithExactlyEightResultsTheRowsNeverMove) {
    // A store with eight matching instruments only.
    for (int m = 0; m < quotesim::kServedMarkets; ++m) _dataQuote->SetStockCodeList(m, nullptr, 0, 0);
    tagStockBaseIndex records[8] = {};
    for (int i = 0; i < 8; ++i) {
        // The market goes into the low byte and the type into the bits from 8 up; the shift binds
        // tighter than the or.
        records[i].key = 9 | (uint64_t)quotesim::kTypeSpotRegional << 8;
        snprintf(records[i].code, sizeof records[i].code, "QX%d", i);
        swprintf(records[i].wcode, 15, L"QX%d", i);
        swprintf(records[i].wname, 21, L"测试%d", i);
        records[i].listPos = (uint16_t)i;
    }
    ASSERT_EQ(_dataQuote->SetStockCodeList(9, records, 8, 16), 1);
    Type(L"qx");
    ASSERT_EQ(wizard.Results().size(), 8u);
    // Seven steps reach the last result, and the other five must change nothing.
    for (int i = 0; i < 12; ++i) wizard.OnKey(VK_DOWN);
    EXPECT_EQ(wizard.FirstShown(), 0);
    EXPECT_EQ(wizard.SelectedResult(), 7);
    EXPECT_EQ(RowCount(), 8);
    keynavtest::LoadUniverse();
}

TEST_F(KeynavWindow, EnterAndRowActivationPostTheChoiceAndClose) {
    Type(L"AU");
    wizard.OnKey(VK_DOWN);
    // A copy and not a reference, because Enter closes the wizard and its results need not survive
    // that.
    const KeynavResult second = wizard.Results()[1];
    ASSERT_TRUE(wizard.OnKey(VK_RETURN));
    EXPECT_FALSE(wizard.IsOpen());
    ASSERT_TRUE(recorder.WaitFor(WM_MAINFRAME_COMMAND));
    EXPECT_EQ(recorder.messages().back().wParam, 2u);
    const auto* item = reinterpret_cast<const tagStockBaseIndex*>(recorder.messages().back().lParam);
    // The message carries a pointer to the wizard's own item, not a copy, so it can be read only
    // while the wizard lives and the item has not been filled by another choice.
    ASSERT_EQ(item, &wizard.Item());
    EXPECT_STREQ(item->wcode, second.code);
    EXPECT_EQ(StockMarket(*item), second.market);

    // A double click (activation) on a row chooses the list's selected row.
    recorder.Clear();
    Type(L"9");
    wizard.OnKey(VK_DOWN);
    wizard.OnKey(VK_DOWN);
    SkinPlugin* list = GetPluginByName(wizard.m_hWnd, L"listboxex_self_choose_stock_dlg_popup_wnd_list");
    ASSERT_NE(list, nullptr);
    // The event carries 3 while two Down keys have selected 2. The 2 posted below shows that the
    // selection decides, not the event's number.
    SkinTest_FireEvent(list, SKIN_EVENT_LIST_ACTIVATE, 3, 0);
    ASSERT_TRUE(recorder.WaitFor(WM_MAINFRAME_COMMAND));
    EXPECT_EQ(recorder.messages().back().wParam, 1u);
    EXPECT_EQ(recorder.messages().back().lParam, 2);   // "93" 月线
    EXPECT_FALSE(wizard.IsOpen());
}

}  // namespace
