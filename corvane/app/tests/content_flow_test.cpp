// Instruments moving between the real windows of the program: the main frame with its views, the
// quote lists, the charts and the quote panel, against quotesim in this process. What is checked is
// what the user sees follow: the list's highlight, the panel beside the chart, the list a wizard
// command opens.
#include "commtest.h"   // WinSock 2 before <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec_payloads.h"
#include "quotesim_store.h"
#include "CMainFrame.h"
#include "CQuorBasicList.h"
#include "CRightFuturesInfoWnd.h"
#include "CcorvaneApp.h"
#include "ContentViews.h"
#include "HtmlPanels.h"
#include "ModuleFactory.h"
#include "PageTabs.h"
#include "SessionState.h"
#include "SkinHelpers.h"
#include "WorkspaceViews.h"
#include "corvaneMinuteChart.h"
#include "quorListWnd.h"
#include "quorcommands.h"
#include "quorcommondata.h"
#include "quordatacache.h"
#include "quormessages.h"
#include "resource.h"
#include "screenshot.h"
#include "testkit.h"

namespace {

// Pumps as the program's message loop does (every window on the way up sees the message first)
// until `done` or the bound.
bool PumpLikeTheProgram(const std::function<bool()>& done, DWORD boundMs = 5000) {
    const ULONGLONG deadline = ::GetTickCount64() + boundMs;
    for (;;) {
        MSG msg;
        while (::GetTickCount64() < deadline && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (done()) return true;
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return done();
        ::MsgWaitForMultipleObjectsEx(0, nullptr, (DWORD)std::min<ULONGLONG>(deadline - now, 10), QS_ALLINPUT,
                                      MWMO_INPUTAVAILABLE);
    }
}

std::string Code(const tagStockBaseIndex* r) { return r ? std::string(r->code, strnlen(r->code, sizeof r->code)) : ""; }

class ContentFlow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerCorvaneWindowClass(::GetModuleHandleW(nullptr));
        registerModuleWindowClasses();
        InstallViews(WorkspaceViews());
    }

    void SetUp() override {
        style_ = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style_, nullptr) << SkinGetLastError();
        SetSkinStyle(style_);
        // The stores are the session's: the frame deletes them when it goes.
        if (!_dataQuote) _dataQuote = new quorQuoteData();
        if (!_commonData) _commonData = new quorCommonData();
        ASSERT_TRUE(server_.Start());
        server_.PublishStep(35 * 600 + 300);   // 10:00:30
        liststest::FillStoreFromServer(server_);
        _commonData->m_optStock.clear();
        g_visitorLogin = 1;
        frame_ = new CMainFrame;
        ASSERT_TRUE(frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        hwnd_ = frame_->m_hWnd;
        frame_->SetWindowPos(nullptr, 0, 0, 1280, 760, SWP_NOZORDER);
        frame_->ShowWindow(SW_SHOW);
        frame_->UpdateWindow();
        ASSERT_TRUE(commtest::StartCommThread(client_, server_.port(), hwnd_));
        testkit::PumpPending();
    }
    void TearDown() override {
        commtest::StopCommThread();
        if (frame_ && ::IsWindow(hwnd_)) frame_->DestroyWindow();
        testkit::PumpPending();
        server_.Stop();
        SetSkinStyle(nullptr);
        ReleaseStyle(style_);
    }

    CContentView* View(int pageId) const {
        return dynamic_cast<CContentView*>(CWnd::FromHandle(frame_->PageWindow(pageId)));
    }
    static CQuorBasicList* List(HWND w) { return dynamic_cast<CQuorBasicList*>(quorModuleWnd::FromHandle(w)); }
    static const tagStockBaseIndex* MinuteShows(const CContentView* view) {
        auto* chart = dynamic_cast<corvaneMinuteChart*>(quorModuleWnd::FromHandle(view->MinuteChart()));
        return chart && chart->current && chart->current->code[0] ? chart->current : nullptr;
    }
    static CRightFuturesInfoWnd* Panel(const CContentView* view) {
        return dynamic_cast<CRightFuturesInfoWnd*>(CWnd::FromHandle(::FindWindowExW(view->m_hWnd, nullptr, nullptr, L"control")));
    }
    // A key pressed while a chart of the page in front has the keyboard: the frame hands it on.
    void ChartKey(UINT key) { frame_->SendMessage(WM_KEYDOWN, key, 0); }
    // The next instrument of the same type after `r` in its market's code list.
    static std::string NextInMarket(const tagStockBaseIndex& r) {
        const int market = (int)(r.key & 0xFF), type = (int)((r.key >> 8) & 0xFF);
        const int count = _dataQuote->GetStockNumByIndex(market);
        for (int pos = r.listPos + 1; pos < count; ++pos) {
            tagStockBaseIndex c{};
            if (_dataQuote->GetStockByIndex(market, pos, c) != -1 && c.code[0] && (int)((c.key >> 8) & 0xFF) == type)
                return Code(&c);
        }
        return "";
    }
    static tagStockBaseIndex Record(int market, const char* code) {
        tagStockBaseIndex r{};
        EXPECT_EQ(_dataQuote->GetIndexAnsi(market, code, r), 1) << code;
        return r;
    }

    testkit::TempHome home_;
    HSKINSTYLE style_ = nullptr;
    commtest::WinSock winsock_;
    quotesim::Server server_;
    quorSocket client_;
    CMainFrame* frame_ = nullptr;
    HWND hwnd_ = nullptr;
};

// The main view's chart steps through the list with Page Up/Down; the list's highlight goes along,
// and past the list's last row the chart goes on in the market's code list.
TEST_F(ContentFlow, PageUpAndDownOnTheMainViewsChartMoveTheListsHighlightAlong) {
    _commonData->m_optStock = {"0_600000_0", "0_600004_0", "0_600006_0"};
    CContentView* view = View(kMainPageId);
    ASSERT_NE(view, nullptr);
    ::SendMessageW(view->m_hWnd, WM_MARKET_CATEGORY, 7, 0);   // 自选
    CQuorBasicList* list = List(view->ListWindow(5));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpLikeTheProgram([&] { return list->rowCount() == 3; }));

    // A click on the first row shows it in the chart beside the list.
    quorListWnd* grid = list->grid();
    int y = grid->HeaderHeight();
    while (y < 400 && grid->RowAtPoint(y) != 0) ++y;
    ASSERT_EQ(grid->RowAtPoint(y), 0);
    ::SendMessageW(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, y));
    ::SendMessageW(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(40, y));
    ASSERT_TRUE(PumpLikeTheProgram([&] { return Code(MinuteShows(view)) == "600000"; }));
    ASSERT_EQ(list->selectedRow(), 0);

    const std::string beyond = NextInMarket(Record(0, "600006"));
    ASSERT_FALSE(beyond.empty());
    const struct { UINT key; int row; std::string code; } steps[] = {
        {VK_NEXT, 1, "600004"}, {VK_NEXT, 2, "600006"}, {VK_PRIOR, 1, "600004"},
        {VK_NEXT, 2, "600006"}, {VK_NEXT, 2, beyond},   // past the last row: the highlight stays
    };
    for (const auto& s : steps) {
        ChartKey(s.key);
        EXPECT_TRUE(PumpLikeTheProgram([&] { return Code(MinuteShows(view)) == s.code && list->selectedRow() == s.row; }))
            << "want " << s.code << " at row " << s.row << "; the chart shows " << Code(MinuteShows(view))
            << ", the list's highlight is on row " << list->selectedRow();
    }
}

// A list the user leaves for another category gives back the rows nobody sees (the charts page
// through the category's own list only), and shown again it is as the user left it: the same
// rows in the same order, the same row highlighted, the same place scrolled to, the same
// picture, its rows on screen live again.
TEST_F(ContentFlow, AListPutAwayGivesItsRowsBackAndComesBackAsItWasLeft) {
    CContentView* view = View(kMainPageId);
    ASSERT_NE(view, nullptr);
    ::SendMessageW(view->m_hWnd, WM_MARKET_CATEGORY, 5, 0);   // 股票
    CQuorBasicList* list = List(view->ListWindow(0));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(PumpLikeTheProgram([&] { return list->rowCount() > 2000 && !list->subscribedItems().empty(); }, 15000));
    quorListWnd* grid = list->grid();
    // Two pages down, then the highlight three rows on.
    for (UINT key : {VK_NEXT, VK_NEXT, VK_DOWN, VK_DOWN, VK_DOWN}) ::SendMessageW(grid->m_hWnd, WM_KEY_FORWARD, key, 0);
    ASSERT_TRUE(PumpLikeTheProgram([&] {
        return !list->subscribedItems().empty() && list->visibleItems().size() == list->subscribedItems().size() &&
               Code(&list->subscribedItems()[0]) == Code(list->rowRecord(grid->_rowOffset));
    }));
    testkit::PumpPending();
    struct Place {
        std::vector<std::string> codes;
        int selected, offset, vertOffset;
    };
    auto placeOf = [&] {
        Place p{{}, list->selectedRow(), grid->_rowOffset, grid->_cbVertOffset};
        for (int r = 0; r < list->rowCount(); ++r) p.codes.push_back(Code(list->rowRecord(r)));
        return p;
    };
    const Place before = placeOf();
    ASSERT_GT(before.offset, 0);
    ASSERT_GT(before.selected, before.offset);
    const std::vector<tagStockBaseIndex> live = list->subscribedItems();
    std::unique_ptr<testkit::DibSurface> picture = testkit::CaptureWindow(grid->m_hWnd, testkit::ShotArea::kClient);
    ASSERT_TRUE(picture && picture->valid());

    ::SendMessageW(view->m_hWnd, WM_MARKET_CATEGORY, 4, 0);   // 期货
    EXPECT_FALSE(::IsWindowVisible(list->hwnd));
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(grid->rows.capacity(), 0u);
    EXPECT_TRUE(list->subscribedItems().empty());

    ::SendMessageW(view->m_hWnd, WM_MARKET_CATEGORY, 5, 0);
    ASSERT_TRUE(PumpLikeTheProgram([&] { return list->subscribedItems().size() == live.size(); }));
    testkit::PumpPending();
    const Place after = placeOf();
    EXPECT_EQ(after.codes, before.codes);
    EXPECT_EQ(after.selected, before.selected);
    EXPECT_EQ(after.offset, before.offset);
    EXPECT_EQ(after.vertOffset, before.vertOffset);
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(Code(&list->subscribedItems()[i]), Code(&live[i])) << i;
    std::unique_ptr<testkit::DibSurface> again = testkit::CaptureWindow(grid->m_hWnd, testkit::ShotArea::kClient);
    ASSERT_TRUE(again && again->valid());
    ASSERT_EQ(again->width(), picture->width());
    ASSERT_EQ(again->height(), picture->height());
    int differing = 0;
    for (int y = 0; y < again->height(); ++y)
        differing += memcmp(again->Row(y), picture->Row(y), sizeof(DWORD) * again->width()) != 0;
    EXPECT_EQ(differing, 0) << "rows of pixels that differ";
}

// On the keyboard wizard's page the chart and the quote panel beside it show the same instrument
// whichever of them takes Page Up/Down, and the instrument's list fills at once (hidden) so the
// keys walk its rows.
TEST_F(ContentFlow, TheWizardPagesPanelFollowsThePageKeysOfChartAndPanel) {
    const tagStockBaseIndex chosen = Record(0, "600000");
    frame_->SendMessage(WM_MAINFRAME_COMMAND, 2, reinterpret_cast<LPARAM>(&chosen));
    CContentView* page = View(kWizardPageId);
    ASSERT_NE(page, nullptr);
    CRightFuturesInfoWnd* panel = Panel(page);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(PumpLikeTheProgram([&] { return Code(MinuteShows(page)) == "600000" && Code(&panel->Current()) == "600000"; }));

    // The stock list asked for its page though nobody looks at it yet.
    CQuorBasicList* stocks = List(page->ListWindow(0));
    ASSERT_NE(stocks, nullptr);
    EXPECT_FALSE(::IsWindowVisible(stocks->hwnd));
    ASSERT_TRUE(PumpLikeTheProgram([&] { return stocks->rowCount() > 3 && stocks->findRow(chosen) >= 0; }))
        << "the stock list has " << stocks->rowCount() << " rows";
    const int at = stocks->findRow(chosen);
    ASSERT_LT(at + 3, stocks->rowCount());
    auto rowCode = [&](int k) { return Code(stocks->rowRecord(at + k)); };

    // From the chart, then twice from the panel, which has the keyboard.
    ChartKey(VK_NEXT);
    ASSERT_TRUE(PumpLikeTheProgram([&] { return Code(MinuteShows(page)) == rowCode(1); }));
    ASSERT_TRUE(PumpLikeTheProgram([&] { return Code(&panel->Current()) == rowCode(1); }))
        << "the panel shows " << Code(&panel->Current()) << ", the chart " << rowCode(1);
    ::SetFocus(panel->m_hWnd);
    for (int k = 2; k <= 3; ++k) {
        ::PostMessageW(panel->m_hWnd, WM_KEYDOWN, VK_NEXT, 0);
        EXPECT_TRUE(PumpLikeTheProgram([&] { return Code(MinuteShows(page)) == rowCode(k) && Code(&panel->Current()) == rowCode(k); }))
            << "step " << k << ": the chart shows " << Code(MinuteShows(page)) << ", the panel " << Code(&panel->Current());
    }
}

// "06 自选股" in the keyboard wizard opens its page on the watch list, whatever list the main view
// shows.
TEST_F(ContentFlow, TheWizardsWatchListCommandOpensTheWatchList) {
    _commonData->m_optStock = {"0_600004_0"};
    CContentView* main = View(kMainPageId);
    ASSERT_NE(main, nullptr);
    for (WPARAM category : {5, 6}) {   // stocks, then indices in the main view
        ::SendMessageW(main->m_hWnd, WM_MARKET_CATEGORY, category, 0);
        frame_->SendMessage(WM_MAINFRAME_COMMAND, 3, 0);
        CContentView* page = View(kWizardPageId);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(frame_->CurrentPageId(), kWizardPageId);
        EXPECT_EQ(page->ListType(), 29) << category;
        EXPECT_EQ(page->ChartMode(), 0);
        CQuorBasicList* watch = List(page->ListWindow(5));
        ASSERT_NE(watch, nullptr);
        EXPECT_TRUE(::IsWindowVisible(watch->hwnd)) << category;
        for (int slot : {0, 1, 2, 6}) EXPECT_FALSE(::IsWindowVisible(page->ListWindow(slot))) << category << " slot " << slot;
        EXPECT_TRUE(PumpLikeTheProgram([&] { return watch->rowCount() == 1 && Code(watch->rowRecord(0)) == "600004"; }));
        PageTabBar bar(hwnd_);
        ASSERT_TRUE(PumpLikeTheProgram([&] { return bar.TabOf(kWizardPageId) && bar.TabOf(kWizardPageId)->GetText(); }));
        EXPECT_STREQ(bar.TabOf(kWizardPageId)->GetText(), L"自选") << category;
    }
}

}  // namespace
