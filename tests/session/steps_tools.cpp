#include "steps_tools.h"

#include <algorithm>
#include <cstring>

#include "quorcommands.h"
#include "steps_charts.h"

namespace {

// A press at `from`, one move to `to` and the release there, in the client coordinates `hwnd`
// has when the press arrives: the skin moves and sizes its windows from the pointer's travel.
void PostDrag(HWND hwnd, POINT from, POINT to) {
    ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, At(from));
    ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, At(from));
    ::PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, At(to));
    ::PostMessageW(hwnd, WM_LBUTTONUP, 0, At(to));
}

bool FrameAt(Session& s, const RECT& want) {
    return testkit::PumpUntil([&] {
        const RECT now = WindowRect(s.frame);
        return ::EqualRect(&now, &want) != FALSE;
    }, kLong);
}

// The frame dragged by its title by (dx, dy), then made (dw, dh) larger at its size grip.
void MoveAndSizeFrame(Session& s, int dx, int dy, int dw, int dh) {
    RECT title, grip;
    const RECT start = WindowRect(s.frame);
    ASSERT_TRUE(ControlRect(L"mainframe", L"static_mainframe_title", ClientSize(s.frame), &title));
    const POINT at = Centre(title);
    PostDrag(s.frame, at, POINT{at.x + dx, at.y + dy});
    RECT moved = start;
    ::OffsetRect(&moved, dx, dy);
    ASSERT_TRUE(FrameAt(s, moved)) << "the frame is not where its title was dragged: " << Text(WindowRect(s.frame));
    ASSERT_TRUE(ControlRect(L"mainframe", L"sizegrip_mainframe", ClientSize(s.frame), &grip));
    const POINT corner = Centre(grip);
    PostDrag(s.frame, corner, POINT{corner.x + dw, corner.y + dh});
    RECT sized = moved;
    sized.right += dw;
    sized.bottom += dh;
    ASSERT_TRUE(FrameAt(s, sized)) << "the frame did not take the size its grip was dragged to: "
                                   << Text(WindowRect(s.frame));
}

void ClickMaxRestore(Session& s, bool maximized) {
    const RECT was = WindowRect(s.frame);
    ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"chk_mainframe_sysbtns_max_restore"));
    // The frame says it is maximised (or not) a moment before it has its new rectangle, the
    // longer the more the pages on show have to lay out: it counts as there once it is in that
    // state, off the rectangle it had, and has stayed put for a moment.
    RECT last = {};
    DWORD since = ::GetTickCount();
    ASSERT_TRUE(testkit::PumpUntil([&] {
        const RECT now = WindowRect(s.frame);
        if ((::IsZoomed(s.frame) != FALSE) != maximized || ::EqualRect(&now, &was) || !::EqualRect(&now, &last)) {
            last = now;
            since = ::GetTickCount();
            return false;
        }
        return ::GetTickCount() - since > 300;
    }, kLong)) << (maximized ? "not maximised" : "not restored") << ": " << Text(WindowRect(s.frame));
}

// ---- the keyboard wizard and the quote panel --------------------------------------------------------

// A row of the keyboard wizard as the user reads it: code, name, pinyin abbreviation.
struct WizardRow {
    std::wstring code, name, pinyin;
};

// What the wizard lists for a typed text of more than two characters (longer than any shortcut
// command's key, so instruments only), from the universe quotesim serves: the instruments whose
// code or abbreviation holds the text in capitals, the metals' markets first, each market in the
// order of its code list; of the stock markets stocks and indices, of the futures markets the
// contract months.
std::vector<WizardRow> WizardRows(Session& s, const std::string& text) {
    struct Listed {
        std::string code, pinyin;
        const quotesim::Instrument* in;
    };
    static std::vector<Listed> listed;
    if (listed.empty()) {
        const quotesim::Universe& u = s.server.universe();
        for (int market : {8, 7, 9, 0, 1, 2, 3, 4, 5, 6}) {
            for (uint32_t at : u.Market(market)) {
                const quotesim::Instrument& in = u.at(at);
                if (market <= 1 && in.type != quotesim::kTypeStock && in.type != quotesim::kTypeIndex) continue;
                if (market >= 2 && market <= 6 && in.contractKind != 2) continue;
                if (in.type == quotesim::kTypeStock && in.flag23) continue;
                listed.push_back(Listed{std::string(in.code, strnlen(in.code, sizeof in.code)),
                                        std::string(in.pinyin, strnlen(in.pinyin, sizeof in.pinyin)), &in});
            }
        }
    }
    std::string upper = text;
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    std::vector<WizardRow> rows;
    for (const Listed& l : listed)
        if (l.code.find(upper) != std::string::npos || l.pinyin.find(upper) != std::string::npos)
            rows.push_back(WizardRow{Wide(l.code), l.in->name, Wide(l.pinyin)});
    return rows;
}

// A stock that both its abbreviation and its code find alone: no other instrument has either in
// its code or abbreviation.
const quotesim::Instrument* StockFoundAlone(Session& s) {
    const quotesim::Universe& u = s.server.universe();
    for (int market : {0, 1}) {
        for (uint32_t at : u.Market(market)) {
            const quotesim::Instrument& in = u.at(at);
            if (in.type != quotesim::kTypeStock || in.flag23 || in.st) continue;
            if (WizardRows(s, in.pinyin).size() == 1 && WizardRows(s, in.code).size() == 1) return &in;
        }
    }
    return nullptr;
}

// The wizard's list as it looks with these rows, the first selected: the popup's skin laid out
// on a window of ours of the popup's size, drawn into a picture. `list` receives where the list
// lies in the popup.
std::vector<COLORREF> WizardPicture(SIZE size, const std::vector<WizardRow>& rows, RECT* list) {
    std::vector<COLORREF> pixels;
    const SkinMirror mirror(L"self_choose_stock_dlg_popup_wnd", size);
    SkinPlugin* box = mirror.Plugin(L"listboxex_self_choose_stock_dlg_popup_wnd_list");
    SkinPlugin* templ = mirror.Plugin(L"layout_self_choose_stock_dlg_popup_wnd_list_item_template_");
    if (box && templ) {
        SkinPlugin* after = templ;
        for (size_t i = 0; i < rows.size() && i < 8; ++i) {
            SkinPlugin* row = Plugin_Clone(templ, box, after);
            if (!row || row->GetChildCount() < 3) break;
            row->GetChildAt(0)->SetText(rows[i].code.c_str());
            row->GetChildAt(1)->SetText(rows[i].name.c_str());
            row->GetChildAt(2)->SetText(rows[i].pinyin.c_str());
            row->SetVisible(TRUE);
            if (i == 0) box->SetSel(row);
            after = row;
        }
        box->Relayout();
        testkit::DibSurface picture(size.cx, size.cy);
        ::SendMessageW(mirror.hwnd(), WM_PRINTCLIENT, (WPARAM)picture.dc(), PRF_CLIENT);
        ::GdiFlush();
        if (Plugin_GetRect(box, list))
            for (int y = list->top; y < list->bottom; ++y)
                for (int x = list->left; x < list->right; ++x) pixels.push_back(picture.Pixel(x, y));
    }
    return pixels;
}

size_t Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// The wizard's popup lists what `typed` should find: its list looks as the skin draws those rows.
void WizardLists(Session& s, HWND popup, const std::string& typed) {
    const std::vector<WizardRow> rows = WizardRows(s, typed);
    ASSERT_FALSE(rows.empty()) << "quotesim serves nothing for " << typed;
    RECT list = {};
    const std::vector<COLORREF> expected = WizardPicture(ClientSize(popup), rows, &list);
    ASSERT_FALSE(expected.empty()) << "the wizard's skin did not lay out";
    std::vector<COLORREF> shown;
    const bool same = testkit::PumpUntil([&] { return (shown = Look(popup, list)) == expected; }, 20000);
    EXPECT_TRUE(same) << "for " << typed << " the wizard does not list " << std::string(rows[0].code.begin(), rows[0].code.end())
                      << (rows.size() > 1 ? " and the others" : " alone") << ": " << Differing(shown, expected)
                      << " pixels of " << expected.size() << " differ";
    if (!same) Snap((L"wizard_" + Wide(typed)).c_str());
}

// A chart pane to type into: of the wizard's page when it is there, else of the main view.
HWND ChartToTypeInto(Session& s) {
    for (int id : {kWizardPage, 100}) {
        HWND page = PageView(s.frame, id);
        for (const wchar_t* name : {L"history", L"minute"}) {
            HWND chart = page && ::IsWindowVisible(page) ? ShownChild(page, name) : nullptr;
            const std::vector<HWND> panes = Panes(chart);
            if (!panes.empty()) return panes.front();
        }
    }
    return nullptr;
}

// Enter on the wizard: its page shows the instrument, whose ticks the terminal now takes and
// whose day it asks for. Returns the page.
HWND EnterOpens(Session& s, const std::string& key) {
    const size_t asked = Requests(s, cmd_minutedata).size();
    Press(s, VK_RETURN);
    HWND page = nullptr;
    EXPECT_TRUE(testkit::PumpUntil([&] {
        page = PageView(s.frame, kWizardPage);
        return page && ::IsWindowVisible(page) && ShownChild(page, L"minute") && s.server.TickSubscriptions().count(key);
    }, kLong)) << "Enter does not show the minute chart of " << key;
    EXPECT_EQ(key, RequestedInstrument(s, cmd_minutedata, asked)) << "the chart asked for another day";
    EXPECT_TRUE(testkit::PumpUntil([&] { return WizardPopup(s) == nullptr; }, kLong)) << "the wizard stays open";
    return page;
}

const int kMoveX = 30, kMoveY = 40, kShrinkX = -200, kShrinkY = -150;

}  // namespace

void WizardFindsByAbbreviationAndCode(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    s.server.SetKeepFrames(true);   // the step checks what the terminal asked for
    ::SetForegroundWindow(s.frame);
    const quotesim::Instrument* stock = StockFoundAlone(s);
    ASSERT_NE(nullptr, stock) << "quotesim serves no stock the wizard finds alone";
    const std::string key = quotesim::InstrumentKey(stock->market, stock->code);
    std::printf("wizard: %s, abbreviation %s\n", key.c_str(), stock->pinyin);
    HWND chart = ChartToTypeInto(s);
    ASSERT_NE(nullptr, chart) << "no chart on the screen";
    // The abbreviation: the popup opens with the one stock in it.
    HWND popup = TypeIntoWizard(s, chart, stock->pinyin);
    ASSERT_NE(nullptr, popup) << "typing " << stock->pinyin << " opens no wizard";
    WizardLists(s, popup, stock->pinyin);
    Snap(L"session_wizard_abbreviation");
    // A click back into the chart closes it; then the code finds the same stock.
    popup = TypeIntoWizard(s, chart, stock->code);
    ASSERT_NE(nullptr, popup) << "typing " << stock->code << " opens no wizard";
    WizardLists(s, popup, stock->code);
    EnterOpens(s, key);
}

void WizardClosedByEscClickOutsideAndMinimise(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    ::SetForegroundWindow(s.frame);
    HWND chart = ChartToTypeInto(s);
    ASSERT_NE(nullptr, chart);
    const std::string typed = "600";
    auto closes = [&] { return testkit::PumpUntil([&] { return WizardPopup(s) == nullptr; }, kLong); };
    // Esc.
    ASSERT_NE(nullptr, TypeIntoWizard(s, chart, typed));
    Press(s, VK_ESCAPE);
    EXPECT_TRUE(closes()) << "Esc leaves the wizard open";
    // A click on a window of another program, below the frame.
    ASSERT_NE(nullptr, TypeIntoWizard(s, chart, typed));
    const RECT frame = WindowRect(s.frame);
    HWND other = ::CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE | WS_BORDER, frame.left + 40,
                                   frame.bottom + 10, 300, 60, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, other);
    ::SetForegroundWindow(other);
    Click(other, POINT{150, 30});
    EXPECT_TRUE(closes()) << "a click outside the frame leaves the wizard open";
    ::DestroyWindow(other);
    // The frame minimised with its title button, then restored: the wizard stays closed. The
    // user clicks back into the chart first, a real click of the pointer, which brings the frame
    // to the front and gives the chart the keyboard (a posted click does neither); clicked again
    // every few seconds until the chart has the keyboard.
    RECT pane = {};
    ::GetClientRect(chart, &pane);
    POINT middle = Centre(pane);
    ::ClientToScreen(chart, &middle);
    DWORD clicked = 0;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        if (::GetTickCount() - clicked > 2000) {
            ::SetCursorPos(middle.x, middle.y);
            INPUT press[2] = {};
            press[0].type = press[1].type = INPUT_MOUSE;
            press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            ::SendInput(2, press, sizeof(INPUT));
            clicked = ::GetTickCount();
        }
        return Focus(s, nullptr) == chart;
    }, kLong)) << "a click into the chart does not give it the keyboard";
    ASSERT_NE(nullptr, TypeIntoWizard(s, chart, typed));
    ASSERT_TRUE(ClickControl(s.frame, L"mainframe", L"btn_mainframe_sysbtns_min"));
    EXPECT_TRUE(testkit::PumpUntil([&] { return ::IsIconic(s.frame) != FALSE; }, kLong)) << "the frame is not minimised";
    EXPECT_TRUE(closes()) << "minimising the frame leaves the wizard open";
    ::ShowWindow(s.frame, SW_RESTORE);
    ::SetForegroundWindow(s.frame);
    ASSERT_TRUE(testkit::PumpUntil([&] { return !::IsIconic(s.frame) && ::IsWindowVisible(s.frame); }, kLong));
    const RECT back = WindowRect(s.frame);
    EXPECT_TRUE(::EqualRect(&back, &frame)) << "restored to " << Text(back);
    EXPECT_EQ(nullptr, WizardPopup(s)) << "the wizard came back with the frame";
}

void PreciousMetalPanelShowsTicks(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    // 黄金T+D of the Shanghai Gold Exchange, by its abbreviation.
    const int at = s.server.universe().Find(7, "AUT+D");
    ASSERT_GE(at, 0) << "quotesim serves no 黄金T+D";
    const quotesim::Instrument& gold = s.server.universe().at((size_t)at);
    const std::string key = quotesim::InstrumentKey(gold.market, gold.code);
    HWND chart = ChartToTypeInto(s);
    ASSERT_NE(nullptr, chart);
    HWND popup = TypeIntoWizard(s, chart, gold.pinyin);
    ASSERT_NE(nullptr, popup);
    WizardLists(s, popup, gold.pinyin);
    const size_t asked = Requests(s, cmd_marketprev100).size();
    HWND page = EnterOpens(s, key);
    ASSERT_NE(nullptr, page);
    // The quote panel beside the minute chart asks for the day's last ticks and lists them; the
    // list moves on as the demo clock runs.
    HWND panel = ShownChild(page, L"control");
    ASSERT_NE(nullptr, panel) << "no quote panel beside the chart";
    EXPECT_EQ(key, RequestedInstrument(s, cmd_marketprev100, asked)) << "the panel did not ask for the ticks of " << key;
    RECT ticks;
    ASSERT_TRUE(ControlRectShown(L"position_data_wnd", L"listboxex_bottom_info_part_futures", panel,
                                 {L"layout_position_data_wnd_futures"}, {}, &ticks));
    // Full of lines: something written at its top and at its bottom (a line is 19 pixels high).
    const RECT top = {ticks.left, ticks.top, ticks.right, ticks.top + 19};
    const RECT bottom = {ticks.left, ticks.bottom - 19, ticks.right, ticks.bottom};
    EXPECT_TRUE(testkit::PumpUntil([&] { return !Plain(Look(panel, top)) && !Plain(Look(panel, bottom)); }, kLong))
        << "the tick list does not fill";
    const std::vector<COLORREF> before = Look(panel, ticks);
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(panel, ticks) != before; }, kLong))
        << "the tick list does not move with the clock";
    Snap(L"session_quote_panel");
}

void MoveFrameBeforeRestart(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_FALSE(::IsZoomed(s.frame));
    s.frameAtFirst = WindowRect(s.frame);
    MoveAndSizeFrame(s, kMoveX, kMoveY, kShrinkX, kShrinkY);
    s.frameMoved = WindowRect(s.frame);
    ClickMaxRestore(s, true);
}

void LayoutCameBack(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    EXPECT_TRUE(::IsZoomed(s.frame)) << "the frame was maximised when the program was left";
    ClickMaxRestore(s, false);
    const RECT now = WindowRect(s.frame);
    EXPECT_TRUE(::EqualRect(&now, &s.frameMoved)) << "restored to " << Text(now) << ", left at " << Text(s.frameMoved);
    // Back to the layout the later steps know.
    MoveAndSizeFrame(s, -kMoveX, -kMoveY, -kShrinkX, -kShrinkY);
    const RECT first = WindowRect(s.frame);
    EXPECT_TRUE(::EqualRect(&first, &s.frameAtFirst)) << Text(first);
}
