// The market lists and the charts as a user goes through them: what each step does is posted
// mouse and keys on the terminal's windows (found by their class, name and place, as a user finds
// them on the screen), and what it checks is what the screen shows and what quotesim was asked.
#include "steps_charts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>

#include "quorcivildate.h"
#include "quorcommands.h"
#include "screen_text.h"

namespace {

constexpr int kGridRow = 33;            // height of the grid's header and of each row
constexpr int kChangeColumnX = 216;     // inside the 涨幅% header (序号 50, 代码 60, 名称 75, then it)
constexpr int kFirstEnlargedPage = 1001;

// What the chart steps carry from one to the next.
struct ChartsState {
    HWND page = nullptr;            // the enlarged page the stock list opened
    size_t pageStep = 0;            // the rows Page Down moved the list by
    std::string listStock;          // "market_code" of the row Enter opened
    std::string watchEntry;         // the line the watch list's file holds for that stock
    std::string dividendStock;      // "market_code" of the stock with a dividend the user looks at next
    std::vector<std::string> byChange;   // the stock list's stocks by quotesim's 涨幅, largest first
} g;

}  // namespace

// ---- finding windows, mouse and keys (the driver kit on the session's terminal) ----------------------

// The window of the terminal that has the keyboard focus (`fallback` when none does).
HWND Focus(Session& s, HWND fallback) { return driverkit::Focus(s.frame, fallback); }

bool ControlRectAt(const wchar_t* layout, const wchar_t* control, SIZE size, std::vector<const wchar_t*> shown,
                   std::vector<const wchar_t*> hidden, RECT* out) {
    const SkinMirror mirror(layout, size, shown, hidden);
    return PluginRect(mirror.Plugin(control), out);
}

bool ControlRectShown(const wchar_t* layout, const wchar_t* control, HWND real, std::vector<const wchar_t*> shown,
                      std::vector<const wchar_t*> hidden, RECT* out) {
    return ControlRectAt(layout, control, ClientSize(real), shown, hidden, out);
}

namespace {

// The chart title bar of a market tab in K-line mode: the K-line buttons show, the main view's
// figures do not.
bool ClickBarButton(HWND bar, const wchar_t* control) {
    RECT r;
    if (!ControlRectShown(L"right_chart_control_wnd", control, bar,
                          {L"btn_mainframe_index_page_middle_part_Kline", L"btn_mainframe_index_page_middle_part_american_line",
                           L"btn_mainframe_index_page_middle_part_price_close_line",
                           L"btn_mainframe_index_page_middle_part_show_index",
                           L"btn_mainframe_index_page_middle_part_statistics"},
                          {L"layout_mainframe_home_page_chart_info"}, &r))
        return false;
    Click(bar, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return true;
}

}  // namespace

// What the screen shows now, kept as a picture when CORVANE_SESSION_SHOTS names a folder (for a
// person finding out why a step failed).
void Snap(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    if (!::GetEnvironmentVariableW(L"CORVANE_SESSION_SHOTS", folder, MAX_PATH)) return;
    const auto shot = driverkit::ShootScreenRect(WindowRect(::GetDesktopWindow()));
    if (shot) testkit::SavePng(*shot, Join(folder, name) + L".png");
}

// ---- what the screen and the server show -----------------------------------------------------------

namespace {

// The older bars of a chart pane: its left part, which live ticks do not touch.
RECT OlderBars(HWND pane) {
    RECT r = {};
    ::GetClientRect(pane, &r);
    r.right = r.right * 2 / 5;
    return r;
}

}  // namespace

namespace {

bool Drawn(HWND w) {
    return testkit::PumpUntil([&] { return ::IsWindowVisible(w) && !Plain(LookAll(w)); }, kLong);
}

std::string KeyOf(int market, const char* code, size_t width) {
    return quotesim::InstrumentKey(market, std::string(code, strnlen(code, width)).c_str());
}

bool IsStock(Session& s, const std::string& key) {
    const size_t cut = key.find('_');
    if (cut == std::string::npos) return false;
    const int at = s.server.universe().Find(atoi(key.c_str()), key.substr(cut + 1).c_str());
    return at >= 0 && s.server.universe().at((size_t)at).type == quotesim::kTypeStock;
}

// The stocks whose ticks the terminal takes: the rows its stock list shows.
std::set<std::string> SubscribedStocks(Session& s) {
    std::set<std::string> stocks;
    for (const std::string& key : s.server.TickSubscriptions())
        if (IsStock(s, key)) stocks.insert(key);
    return stocks;
}

// The stock list's stocks in the order of quotesim's 涨幅 now, smallest or largest first, equal
// changes by code: the order the list must show them in.
std::vector<std::string> StocksByChange(Session& s, bool largestFirst) {
    struct Row {
        double change;
        std::string code;
        int market;
    };
    std::vector<Row> rows;
    s.server.WithMarket([&](const quotesim::MarketModel& model) {
        const quotesim::Universe& u = model.universe();
        for (uint32_t i = 0; i < u.instruments().size(); ++i) {
            const quotesim::Instrument& in = u.at(i);
            if (in.type != quotesim::kTypeStock) continue;
            const tagMARKETDATABase& q = model.Day(i).snapshot();
            const double change = q.last ? (q.last - q.preClose) * 100.0 / (q.preClose ? q.preClose : 1) : 0;
            rows.push_back(Row{change, std::string(in.code, strnlen(in.code, sizeof in.code)), in.market});
        }
    });
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (a.change != b.change) return largestFirst ? a.change > b.change : a.change < b.change;
        return a.code != b.code ? a.code < b.code : a.market < b.market;
    });
    std::vector<std::string> keys;
    for (const Row& r : rows) keys.push_back(quotesim::InstrumentKey(r.market, r.code.c_str()));
    return keys;
}


std::string Joined(const std::vector<std::string>& keys, size_t n) {
    std::string text;
    for (size_t i = 0; i < keys.size() && i < n; ++i) text += (i ? " " : "") + keys[i];
    return text;
}

}  // namespace

std::vector<quotesim::Frame> Requests(Session& s, uint32_t command) {
    std::vector<quotesim::Frame> found;
    for (quotesim::Frame& f : s.server.Received())
        if (f.header.command == command) found.push_back(std::move(f));
    return found;
}

// The instrument ("market_code") of the newest request of this command after the first `after`.
std::string InstrumentOf(uint32_t command, const quotesim::Frame& request) {
    const std::string& p = request.payload;
    if (command == cmd_historydata && p.size() >= 19) {
        int32_t market;
        memcpy(&market, p.data(), 4);
        return KeyOf(market, p.data() + 4, 15);
    }
    return p.size() >= 16 ? KeyOf((uint8_t)p[0], p.data() + 1, 15) : std::string();
}

std::string RequestedInstrument(Session& s, uint32_t command, size_t after) {
    std::string key;
    testkit::PumpUntil([&] {
        const std::vector<quotesim::Frame> frames = Requests(s, command);
        if (frames.size() <= after) return false;
        key = InstrumentOf(command, frames.back());
        return !key.empty();
    }, kLong);
    return key;
}

namespace {

// The terminal's open popup menus, the newest on top.
std::vector<HWND> Menus(Session& s) { return driverkit::TopLevels(s.pid, L"@QuorMenu"); }

// A right click in a chart pane, then the keys a user walks its context menu with: for each
// level Down so many times, Right into the sub-menu, and Enter on the last level.
bool ChartMenu(Session& s, HWND pane, std::vector<int> downs) {
    RECT r;
    ::GetClientRect(pane, &r);
    const POINT at = {r.right / 2, r.bottom / 2};
    ::PostMessageW(pane, WM_MOUSEMOVE, 0, At(at));
    ::PostMessageW(pane, WM_RBUTTONDOWN, MK_RBUTTON, At(at));
    ::PostMessageW(pane, WM_RBUTTONUP, 0, At(at));
    for (size_t level = 0; level < downs.size(); ++level) {
        // The highlight opens and closes sub-menus by itself a few milliseconds after it moves,
        // so a level counts as open once the same window has stayed on top for a while: keys
        // sent earlier could go to a sub-menu that is about to close.
        HWND front = nullptr;
        DWORD since = ::GetTickCount();
        if (!testkit::PumpUntil([&] {
                const std::vector<HWND> open = Menus(s);
                HWND now = open.size() == level + 1 ? open.front() : nullptr;
                if (now != front) {
                    front = now;
                    since = ::GetTickCount();
                    return false;
                }
                return now && ::GetTickCount() - since > 300;
            }, kLong))
            return false;
        for (int i = 0; i < downs[level]; ++i) Key(front, VK_DOWN);
        Key(front, level + 1 < downs.size() ? VK_RIGHT : VK_RETURN);
    }
    return testkit::PumpUntil([&] { return Menus(s).empty(); }, kLong);
}

}  // namespace

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Presses a key where the terminal has the keyboard.
void Press(Session& s, UINT key) { Key(Focus(s, s.frame), key); }

// The keyboard wizard's popup (the frame's code box takes what is typed and opens it).
HWND WizardPopup(Session& s) {
    return FindTopLevel(s.pid, [](HWND w) { return ::GetWindowLongPtrW(w, GWLP_ID) == 312; });
}

// Clicks into `chart` (a chart pane, which takes the keyboard) and types `text` (digits and
// letters): the code box shows it and the keyboard wizard has searched for it. Returns the
// wizard's popup, or null.
HWND TypeIntoWizard(Session& s, HWND chart, const std::string& text) {
    RECT r;
    ::GetClientRect(chart, &r);
    Click(chart, POINT{r.right / 2, r.bottom / 2});
    testkit::PumpUntil([&] { return Focus(s, nullptr) == chart; }, 5000);
    // The code box shows what was typed; each key goes where the keyboard is once the one before
    // has arrived (the first one moves it into the box). A letter key types a small letter.
    auto boxText = [&] {
        wchar_t shown[32] = {};
        DWORD_PTR copied = 0;
        HWND box = Focus(s, nullptr);
        if (box && ::IsChild(s.frame, box))
            ::SendMessageTimeoutW(box, WM_GETTEXT, 32, (LPARAM)shown, SMTO_ABORTIFHUNG, 5000, &copied);
        return std::wstring(shown);
    };
    auto shows = [&](size_t n) { return _wcsicmp(boxText().c_str(), Wide(text.substr(0, n)).c_str()) == 0; };
    for (size_t i = 0; i < text.size(); ++i) {
        Press(s, (UINT)toupper((unsigned char)text[i]));
        if (!testkit::PumpUntil([&] { return shows(i + 1); }, kLong)) break;
    }
    if (!testkit::PumpUntil([&] { return shows(text.size()) && WizardPopup(s) != nullptr; }, kLong)) {
        wchar_t cls[64] = {};
        ::GetClassNameW(Focus(s, nullptr), cls, 64);
        std::printf("wizard: box [%ls] focus class %ls popup %p\n", boxText().c_str(), cls, (void*)WizardPopup(s));
        Snap(L"wizard_failed");
        return nullptr;
    }
    return WizardPopup(s);
}

// Types a stock's code into the keyboard wizard and takes its first row with Enter: the wizard's
// page shows the stock's minute chart. Returns that page.
HWND OpenByCode(Session& s, HWND chart, const std::string& key) {
    if (!TypeIntoWizard(s, chart, key.substr(key.find('_') + 1))) return nullptr;
    Press(s, VK_RETURN);
    HWND page = nullptr;
    testkit::PumpUntil([&] {
        page = PageView(s.frame, kWizardPage);
        return page && ShownChild(page, L"minute") && s.server.TickSubscriptions().count(key);
    }, kLong);
    return page;
}

namespace {

// The user's own folder of the terminal: <install>\<user>\ with the file.
std::wstring UserFile(const wchar_t* name) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(Join(kInstall, L"*").c_str(), &found);
    std::wstring path;
    if (search == INVALID_HANDLE_VALUE) return path;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == L'.') continue;
        const std::wstring folder = Join(kInstall, found.cFileName);
        if (Exists(Join(folder, L"config\\optionalstock.conf")) || Exists(Join(folder, L"config\\corvane.conf")))
            path = Join(folder, name);
    } while (path.empty() && ::FindNextFileW(search, &found));
    ::FindClose(search);
    return path;
}

int UserInt(const wchar_t* file, const wchar_t* section, const wchar_t* key) {
    return (int)::GetPrivateProfileIntW(section, key, -1, UserFile(file).c_str());
}

// The drawings file of a stock's K-line.
std::wstring DrawingsFile(const std::string& key) {
    return UserFile((L"config\\paintConfig\\history\\" + Wide(key) + L".conf").c_str());
}

// A stock with an ex-right day inside the K-line's first screen of days: the latest such event of
// the universe's stocks.
std::string StockWithRecentDividend(Session& s) {
    const quotesim::Universe& u = s.server.universe();
    int32_t best = 0;
    std::string key;
    for (const quotesim::Instrument& in : u.instruments()) {
        if (in.type != quotesim::kTypeStock || in.events.empty() || in.market > 1) continue;
        const int32_t date = in.events.back().date;
        if (date > best && date <= quotesim::kHistoryLastDate) {
            best = date;
            key = quotesim::InstrumentKey(in.market, in.code);
        }
    }
    return key;
}

// The K-line of the stock a page shows: into the minute chart, F5.
HWND KLineOf(Session& s, HWND page) {
    HWND minute = ShownChild(page, L"minute");
    const std::vector<HWND> panes = Panes(minute);
    if (panes.empty()) return nullptr;
    RECT r;
    ::GetClientRect(panes.front(), &r);
    Click(panes.front(), POINT{r.right / 2, r.bottom / 2});
    testkit::PumpUntil([&] { return Focus(s, nullptr) == panes.front(); }, 5000);
    Key(Focus(s, panes.front()), VK_F5);
    HWND history = nullptr;
    testkit::PumpUntil([&] { return (history = ShownChild(page, L"history")) != nullptr; }, kLong);
    return history;
}

// The user's watch list as the terminal keeps it: <install>\<user>\config\optionalstock.conf.
std::string WatchListFile() { return ReadFile(UserFile(L"config\\optionalstock.conf")); }

bool HasLine(const std::string& text, const std::string& line) {
    size_t at = 0;
    while ((at = text.find(line, at)) != std::string::npos) {
        const size_t end = at + line.size();
        if ((at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\r' || text[end] == '\n'))
            return true;
        at = end;
    }
    return false;
}

}  // namespace

// ---- the figures a K-line writes --------------------------------------------------------------------------

namespace {

struct Bar {
    int32_t open, high, low, close;
};

const quotesim::Instrument& InstrumentOf(Session& s, const std::string& key) {
    const size_t cut = key.find('_');
    return s.server.universe().at((size_t)s.server.universe().Find(atoi(key.c_str()), key.substr(cut + 1).c_str()));
}

// Today's bar of a stock as quotesim has it now (the clock held): its snapshot.
Bar TodaysBar(Session& s, const std::string& key) {
    Bar bar = {};
    const quotesim::Instrument& in = InstrumentOf(s, key);
    s.server.WithMarket([&](const quotesim::MarketModel& model) {
        const uint32_t at = (uint32_t)s.server.universe().Find(in.market, in.code);
        const tagMARKETDATABase& q = model.Day(at).snapshot();
        bar = Bar{q.open, q.high, q.low, q.last};
    });
    return bar;
}

int32_t TradeDate(Session& s, const std::string& key) {
    int32_t date = 0;
    const int market = InstrumentOf(s, key).market;
    s.server.WithMarket([&](const quotesim::MarketModel& model) { date = model.TradeDate(market); });
    return date;
}

// This week's bar of a stock: its days from Monday on, today's as quotesim has it now.
Bar WeeksBar(Session& s, const std::string& key) {
    const int32_t today = TradeDate(s, key);
    const int64_t days = quorcivil::DaysFromDate(today);
    const int32_t sunday = (int32_t)quorcivil::DateFromDays(days - (quorcivil::DayOfWeek(days) + 6) % 7 - 1);
    const std::vector<tagHistoryData> before =
        quotesim::DailyBars(InstrumentOf(s, key), sunday, quotesim::PreviousTradeDate(today));
    Bar week = TodaysBar(s, key);
    if (!before.empty()) week.open = before.front().open;
    for (const tagHistoryData& d : before) {
        week.high = std::max(week.high, d.high);
        week.low = std::min(week.low, d.low);
    }
    return week;
}

std::wstring Price(int32_t raw) {
    wchar_t text[32];
    swprintf(text, 32, L"%.02f", raw / 100.0);
    return text;
}

// A date as a chart's title writes it: 2026-12-1.
std::wstring DateText(int32_t date) {
    wchar_t text[32];
    swprintf(text, 32, L"%d-%d-%d", date / 10000, date / 100 % 100, date % 100);
    return text;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? (char)c : '?';
    return out;
}

// The title line of a K-line's price pane, where it writes the figures of the bar at its cursor.
ScreenInk PriceTitle(HWND main) {
    RECT r;
    ::GetClientRect(main, &r);
    r.bottom = 24;
    return InkOnScreen(main, r);
}

// The figures of the bar the price pane's title shows that are not this bar's ("" when all are).
std::string TitleDiffers(HWND main, const Bar& bar) {
    const ScreenInk title = PriceTitle(main);
    const struct {
        const wchar_t* label;
        int32_t value;
    } fields[] = {{L"开:", bar.open}, {L"高:", bar.high}, {L"低:", bar.low}, {L"收:", bar.close}};
    std::string wrong;
    for (const auto& f : fields)
        if (FindText(title, f.label + Price(f.value)).x < 0) wrong += " " + Narrow(f.label) + Narrow(Price(f.value));
    return wrong;
}

// Waits until the price pane's title shows the bar; what it does not show when it never does.
std::string TitleShows(HWND main, const Bar& bar) {
    std::string wrong;
    testkit::PumpUntil([&] { return (wrong = TitleDiffers(main, bar)).empty(); }, 20000);
    return wrong;
}

// End in a K-line's price pane: the cursor on its last bar, today's, once the title shows today's
// date. The pane is clicked first when it does not have the keyboard, and End pressed again every
// few seconds until the title shows the date: keys sent before the chart has the keyboard, or
// before its days are in, are lost.
bool CursorOnToday(Session& s, HWND main, int32_t today) {
    if (Focus(s, nullptr) != main) {
        Click(main, Centre(OlderBars(main)));
        testkit::PumpUntil([&] { return Focus(s, nullptr) == main; }, 5000);
    }
    const std::wstring date = DateText(today);
    DWORD pressed = 0;
    return testkit::PumpUntil([&] {
        if (::GetTickCount() - pressed > 3000) {
            Key(main, VK_END);
            pressed = ::GetTickCount();
        }
        return FindText(PriceTitle(main), date).x >= 0;
    }, kLong);
}

// An indicator's figure as the chart writes it: two decimals, three below 0.1, four below 0.001.
std::wstring Figure(double v) {
    const double x = std::fabs(v);
    wchar_t text[48];
    swprintf(text, 48, x < 0.001 ? L"%.04f" : x < 0.1 ? L"%.03f" : L"%.02f", x);
    return (v < 0 ? L"-" : L"") + std::wstring(text);
}

// MACD(fast, slow, signal) of a stock's forward-adjusted daily closes at its last bar, today's
// close quotesim's last price now: DIF, DEA and MACD.
std::vector<double> MacdNow(Session& s, const std::string& key, int fast, int slow, int signal) {
    const quotesim::Instrument& in = InstrumentOf(s, key);
    const int32_t today = TradeDate(s, key);
    std::vector<double> closes;
    for (const tagHistoryData& d : quotesim::DailyBars(in, 0, quotesim::PreviousTradeDate(today)))
        closes.push_back(std::trunc(d.close * quotesim::ForwardFactorAfter(in, d.date)) / 100.0);
    closes.push_back(TodaysBar(s, key).close / 100.0);
    double f = closes.front(), sl = closes.front(), dea = 0, dif = 0;
    for (size_t i = 0; i < closes.size(); ++i) {
        f = i ? (2 * closes[i] + (fast - 1) * f) / (fast + 1) : closes[i];
        sl = i ? (2 * closes[i] + (slow - 1) * sl) / (slow + 1) : closes[i];
        dif = f - sl;
        dea = i ? (2 * dif + (signal - 1) * dea) / (signal + 1) : dif;
    }
    return {dif, dea, 2 * (dif - dea)};
}

// Whether `seen` is `colour` blended into `back` (as smoothed letters of that colour are).
bool BlendOf(COLORREF seen, COLORREF colour, COLORREF back) {
    double share = -1;
    const int s[3] = {GetRValue(seen), GetGValue(seen), GetBValue(seen)};
    const int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    const int b[3] = {GetRValue(back), GetGValue(back), GetBValue(back)};
    for (int k = 0; k < 3; ++k) {
        if (std::abs(c[k] - b[k]) < 24) {
            if (std::abs(s[k] - b[k]) > 3) return false;
            continue;
        }
        const double a = double(s[k] - b[k]) / (c[k] - b[k]);
        if (a < 0.3 || a > 1.02 || (share >= 0 && std::abs(a - share) > 0.04)) return false;
        share = a;
    }
    return share >= 0;
}

// The overlay of a stock on a K-line's price pane: the title writes its name in brackets in the
// overlay's colour, and the plot below draws its bars in that colour. Returns how many pixels of
// the plot have the colour (0 when the title does not name the stock), and the colour.
size_t OverlayBars(Session& s, HWND main, const std::string& key, COLORREF* colour) {
    RECT plot;
    ::GetClientRect(main, &plot);
    // The name follows the indicator's figures on the second line of the title.
    const RECT titles = {0, 0, plot.right, 48};
    const ScreenInk title = InkOnScreen(main, titles);
    const COLORREF named = TextColour(title, L"[" + InstrumentOf(s, key).name + L"]");
    *colour = (COLORREF)-1;
    if (named == (COLORREF)-1) return 0;
    plot.top = titles.bottom;
    plot.right = plot.right * 4 / 5;   // left of the price axis
    const std::vector<COLORREF> pixels = Look(main, plot);
    std::map<COLORREF, size_t> counts;
    for (COLORREF c : pixels) ++counts[c];
    const COLORREF back = title.pixels[std::find(title.on.begin(), title.on.end(), false) - title.on.begin()];
    size_t most = 0;
    for (const auto& c : counts)
        if (c.first != back && c.second > most && BlendOf(named, c.first, back)) most = c.second, *colour = c.first;
    return most;
}

}  // namespace

// ---- reading a quote list's rows ---------------------------------------------------------------

namespace {

// The stock list's columns the rows are read by: 代码 after 序号 (50 wide), 名称 after 代码 (60).
constexpr int kCodeLeft = 50, kNameLeft = 110, kNameRight = 185;
constexpr int kScrollBar = 18;   // the height of the bar under the rows when the columns are wider than the list
constexpr COLORREF kFocusColour = RGB(0x1F, 0x1F, 0x1F);   // the selected row's band

// The rows a list shows whole, below its header and above its scroll bar.
int WholeRows(HWND grid) { return (ClientSize(grid).cy - kGridRow - kScrollBar) / kGridRow; }

// The list's font: its face at the 19 pixels it writes its rows with.
HFONT ListFont() {
    static const HFONT font = ::CreateFontW(19, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"微软雅黑");
    return font;
}

// Whether the cell from `left` to `right` of a row (counted from the first row on screen) shows the
// text as the list writes it: 3 pixels in from the cell's left, centred on the row's height, cut
// short with an ellipsis when it does not fit.
bool CellShows(HWND grid, int row, int left, int right, const std::wstring& text) {
    const RECT cell = {left, kGridRow * (row + 1), right, kGridRow * (row + 2)};
    const Ink ink = DrawnInk(ListFont(), text, SIZE{right - left, kGridRow}, RECT{3, 0, right - left - 3, kGridRow},
                             DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    return FindInk(InkOnScreen(grid, cell), ink).x >= 0;
}

// Whether the row on screen shows the stock: its code and its name.
bool RowShows(Session& s, HWND grid, int row, const std::string& key) {
    const quotesim::Instrument& in = InstrumentOf(s, key);
    return CellShows(grid, row, kCodeLeft, kNameLeft, Wide(key.substr(key.find('_') + 1))) &&
           CellShows(grid, row, kNameLeft, kNameRight, in.name);
}

// The first of `count` rows on screen that does not show the stocks of `order` from `from` on, or -1.
int RowNotShowing(Session& s, HWND grid, const std::vector<std::string>& order, size_t from, int count) {
    for (int row = 0; row < count; ++row)
        if (from + row >= order.size() || !RowShows(s, grid, row, order[from + row])) return row;
    return -1;
}

// Which stock of `candidates` the row shows, for a failure message.
std::string RowShowing(Session& s, HWND grid, int row, const std::vector<std::string>& candidates) {
    if (row < 0) return "-";
    for (const std::string& key : candidates)
        if (RowShows(s, grid, row, key)) return key;
    return "none of the list's stocks";
}

// The stocks of `order` from `from` on, `count` of them, that `taken` lacks.
std::string Missing(const std::set<std::string>& taken, const std::vector<std::string>& order, size_t from, int count) {
    std::string missing;
    for (size_t i = from; i < from + count && i < order.size(); ++i)
        if (!taken.count(order[i])) missing += " " + order[i];
    return missing;
}

// The row on screen in the selected row's band, or -1.
int HighlightedRow(HWND grid) {
    for (int row = 0; row < WholeRows(grid); ++row) {
        const std::vector<COLORREF> band = Look(grid, RECT{2, kGridRow * (row + 1) + 2, 6, kGridRow * (row + 1) + 6});
        if (Plain(band) && band.front() == kFocusColour) return row;
    }
    return -1;
}

}  // namespace

// ---- the steps ------------------------------------------------------------------------------------------

void StockListSortedAndPaged(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    s.server.SetKeepFrames(true);   // from here on the steps check what the terminal asked for
    ::SetForegroundWindow(s.frame);
    HWND view = PageView(s.frame, 100);
    ASSERT_NE(nullptr, view) << "no main market view";
    HWND categories = ShownChild(view, L"listcontrol");
    ASSERT_NE(nullptr, categories);
    // 股票 in the category strip: the stock list, its first page asked for in code order.
    ASSERT_TRUE(ClickControl(categories, L"left_list_control_wnd", L"radio_mainframe_index_page_stock"));
    HWND grid = nullptr;
    const bool listed = testkit::PumpUntil([&] {
        HWND list = ShownChild(view, L"basiclist");
        grid = list ? ::GetDlgItem(list, kGridId) : nullptr;
        return grid && !SubscribedStocks(s).empty();
    }, kLong);
    Snap(L"03a_stock_list");
    ASSERT_TRUE(listed) << "the stock list does not show " << grid;
    ASSERT_TRUE(Drawn(grid));

    // Enter on its first row: the list enlarged to a page of its own.
    Click(grid, POINT{60, kGridRow + kGridRow / 2});
    Key(grid, VK_RETURN);
    ASSERT_TRUE(testkit::PumpUntil([&] { return (g.page = PageView(s.frame, kFirstEnlargedPage)) != nullptr; }, kLong))
        << "Enter on the list opens no page";
    HWND pageGrid = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        HWND list = ShownChild(g.page, L"basiclist");
        pageGrid = list ? ::GetDlgItem(list, kGridId) : nullptr;
        return pageGrid && ::IsWindowVisible(pageGrid);
    }, kLong)) << "the page shows no list";
    ASSERT_TRUE(Drawn(pageGrid));
    const int whole = WholeRows(pageGrid);
    ASSERT_GT(whole, 3) << "the page's list shows almost no rows";

    // A click on the 涨幅% header sorts the stocks by change, smallest first (the header says ↑);
    // a second click, largest first (↓): each time the server is asked for the list in that order,
    // and the rows on screen are the stocks of quotesim's 涨幅 in that order, read by their codes
    // and names. The clock stands meanwhile, so the order stays one while the list is read (it
    // goes on after the next step).
    ASSERT_TRUE(HoldClock(s));
    RECT client;
    ::GetClientRect(pageGrid, &client);
    const RECT rows = {0, kGridRow, client.right, client.bottom};
    std::vector<COLORREF> before = Look(pageGrid, rows);
    for (const char direction : {0, 1}) {
        const size_t asked = Requests(s, cmd_listsort).size();
        Click(pageGrid, POINT{kChangeColumnX, kGridRow / 2});
        EXPECT_TRUE(testkit::PumpUntil([&] {
            const std::vector<quotesim::Frame> frames = Requests(s, cmd_listsort);
            for (size_t i = asked; i < frames.size(); ++i) {
                const std::string& p = frames[i].payload;
                if (p.size() >= 3 && p[0] == 0 && p[1] == 2 && p[2] == direction) return true;
            }
            return false;
        }, kLong)) << "the header click did not ask for the list by change, direction " << (int)direction;
        g.byChange = StocksByChange(s, direction != 0);
        int wrong = -1;
        EXPECT_TRUE(testkit::PumpUntil([&] { return (wrong = RowNotShowing(s, pageGrid, g.byChange, 0, whole)) < 0; }, kLong))
            << (direction ? "largest" : "smallest") << " first, row " << wrong << " is not " << g.byChange[wrong]
            << " but " << RowShowing(s, pageGrid, wrong, g.byChange) << "; quotesim's order is "
            << Joined(g.byChange, whole);
        // The terminal takes the ticks of the rows it shows.
        std::string untaken;
        EXPECT_TRUE(testkit::PumpUntil([&] { return (untaken = Missing(SubscribedStocks(s), g.byChange, 0, whole)).empty(); }, kLong))
            << "no ticks taken for" << untaken;
    }
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(pageGrid, rows) != before; }, kLong)) << "the rows did not change";
    Snap(L"03a_sorted_by_change");

    // Page Down: the next rows of the same order show, the first of them the one after the last
    // row the page showed (a row the list drew only in part counts as shown); the terminal takes
    // their ticks instead.
    Key(pageGrid, VK_NEXT);
    int step = -1, wrong = -1;
    EXPECT_TRUE(testkit::PumpUntil([&] {
        step = -1;
        for (int k = 1; k < 2 * whole + 2 && k < (int)g.byChange.size() && step < 0; ++k)
            if (RowShows(s, pageGrid, 0, g.byChange[(size_t)k])) step = k;
        return step > 0 && (wrong = RowNotShowing(s, pageGrid, g.byChange, (size_t)step, whole)) < 0;
    }, kLong)) << "Page Down does not show the next stocks by 涨幅: the first row shows " << RowShowing(s, pageGrid, 0, g.byChange)
               << ", row " << wrong << " " << RowShowing(s, pageGrid, wrong, g.byChange);
    EXPECT_TRUE(step == whole || step == whole + 1) << "Page Down moved " << step << " rows; the page shows " << whole
                                                    << " whole rows";
    g.pageStep = (size_t)std::max(step, 0);
    std::string untaken;
    EXPECT_TRUE(testkit::PumpUntil([&] { return (untaken = Missing(SubscribedStocks(s), g.byChange, g.pageStep, whole)).empty(); }, kLong))
        << "no ticks taken for" << untaken << " after Page Down";
    std::printf("stock list: %d whole rows by change, Page Down moved %d rows\n", whole, step);
}

void EnterOpensMinuteChart(Session& s) {
    const ClockHeld still(s);
    ASSERT_TRUE(still.held);   // the list's order stands until the row is open; then the clock goes on
    ASSERT_NE(nullptr, g.page);
    HWND list = ShownChild(g.page, L"basiclist");
    HWND grid = list ? ::GetDlgItem(list, kGridId) : nullptr;
    ASSERT_NE(nullptr, grid);
    // Page Down left the highlight on the new page's first row.
    EXPECT_TRUE(testkit::PumpUntil([&] { return HighlightedRow(grid) == 0; }, kLong))
        << "the highlight is on row " << HighlightedRow(grid) << " of the page";
    const size_t asked = Requests(s, cmd_minutedata).size();
    Key(grid, VK_RETURN);
    HWND minute = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (minute = ShownChild(g.page, L"minute")) != nullptr; }, kLong))
        << "Enter on a row shows no minute chart";
    g.listStock = RequestedInstrument(s, cmd_minutedata, asked);
    ASSERT_FALSE(g.listStock.empty()) << "the minute chart asked for no day";
    EXPECT_TRUE(Drawn(minute));
    EXPECT_FALSE(ShownChild(g.page, L"basiclist")) << "the list stays over the chart";
    // That row's stock: the one after the first page's.
    const size_t at = std::find(g.byChange.begin(), g.byChange.end(), g.listStock) - g.byChange.begin();
    EXPECT_EQ(g.pageStep, at) << g.listStock << " is not the first row of the next page by 涨幅";
    std::printf("minute chart of %s, row %zu by change\n", g.listStock.c_str(), at);
}

namespace {

// A key pressed in a chart's first pane, clicked into first so that it has the keyboard.
void KeyInChart(Session& s, HWND chart, UINT key) {
    const std::vector<HWND> panes = Panes(chart);
    if (panes.empty()) return;
    RECT r;
    ::GetClientRect(panes.front(), &r);
    Click(panes.front(), POINT{r.right / 2, r.bottom / 2});
    testkit::PumpUntil([&] { return Focus(s, nullptr) == panes.front(); }, 5000);
    Key(Focus(s, panes.front()), key);
}

}  // namespace

void PageDownAndUpOnTheChart(Session& s) {
    ASSERT_NE(nullptr, g.page);
    HWND minute = ShownChild(g.page, L"minute");
    ASSERT_NE(nullptr, minute);
    // Page Down on the page's chart: the next stock of its list in the chart and in the quote
    // panel beside it, both asking for that stock; Page Up: the list's stock again in both.
    std::string next;
    for (const UINT key : {VK_NEXT, VK_PRIOR}) {
        // The panel asks for the stock it shows a timer tick after showing it: that request must
        // be out before the key, or it would be taken for the panel's answer to the key.
        const std::string shown = key == VK_NEXT ? g.listStock : next;
        EXPECT_TRUE(testkit::PumpUntil([&] {
            const std::vector<quotesim::Frame> asked = Requests(s, cmd_marketprev100);
            return !asked.empty() && InstrumentOf(cmd_marketprev100, asked.back()) == shown;
        }, kLong)) << "the quote panel never asked for " << shown;
        const size_t charted = Requests(s, cmd_minutedata).size(), paneled = Requests(s, cmd_marketprev100).size();
        KeyInChart(s, minute, key);
        const std::string chart = RequestedInstrument(s, cmd_minutedata, charted);
        const std::string panel = RequestedInstrument(s, cmd_marketprev100, paneled);
        if (key == VK_NEXT) {
            next = chart;
            EXPECT_FALSE(chart.empty() || chart == g.listStock) << "Page Down does not show another stock: " << chart;
        } else {
            EXPECT_EQ(g.listStock, chart) << "Page Up does not show the list's stock again";
        }
        EXPECT_EQ(chart, panel) << "the quote panel does not follow the chart";
    }
    std::printf("Page Down on the chart: %s, Page Up: %s\n", next.c_str(), g.listStock.c_str());
}

void F5SwitchesToKLine(Session& s) {
    ASSERT_NE(nullptr, g.page);
    HWND minute = ShownChild(g.page, L"minute");
    ASSERT_NE(nullptr, minute);
    ASSERT_FALSE(Panes(minute).empty());
    const size_t asked = Requests(s, cmd_historydata).size();
    // The user clicks into the chart and presses F5.
    HWND history = KLineOf(s, g.page);
    ASSERT_NE(nullptr, history) << "F5 shows no K-line";
    EXPECT_FALSE(::IsWindowVisible(minute));
    EXPECT_EQ(g.listStock, RequestedInstrument(s, cmd_historydata, asked)) << "the K-line asked for another history";
    EXPECT_TRUE(Drawn(history));
}

void PeriodsDailyFiveMinuteWeeklyDaily(Session& s) {
    ASSERT_TRUE(s.frame && g.page);
    HWND history = ShownChild(g.page, L"history");
    HWND bar = ShownChild(g.page, L"chartcontrol");
    ASSERT_TRUE(history && bar);
    const std::vector<HWND> panes = Panes(history);
    ASSERT_FALSE(panes.empty());
    HWND main = panes.front();
    const RECT older = OlderBars(main);
    auto changes = [&](const std::vector<COLORREF>& before) {
        return testkit::PumpUntil([&] { return Look(main, older) != before; }, kLong);
    };
    // The clock stands while the figures are read; End puts the chart's cursor on its last bar,
    // whose figures the price pane's title writes: each period's last bar as built from
    // quotesim's days and minutes.
    const ClockHeld still(s);
    ASSERT_TRUE(still.held);
    const int32_t today = TradeDate(s, g.listStock);
    ASSERT_TRUE(CursorOnToday(s, main, today)) << "End does not show today's bar";
    // The K-line opens on days (the history it asked for in the step before): today's bar last.
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_title_1000"));
    ASSERT_TRUE(Drawn(main));
    const Bar day = TodaysBar(s, g.listStock);
    EXPECT_EQ("", TitleShows(main, day)) << "the daily K-line does not end with today's bar";
    // The reading tells figures apart: a close one cent off is not there.
    EXPECT_LT(FindText(PriceTitle(main), L"收:" + Price(day.close + 1)).x, 0) << "the title is not read";
    const std::vector<COLORREF> daily = Settled(main, older);
    Snap(L"03d_daily");

    // 5分: five-minute bars of the past days are asked for and replace the days; the last of them
    // is today's, at today's last price.
    const size_t asked = Requests(s, cmd_period_minutedata).size();
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_title_5"));
    EXPECT_EQ(g.listStock, RequestedInstrument(s, cmd_period_minutedata, asked))
        << "five-minute bars of the stock were not asked for";
    EXPECT_TRUE(changes(daily)) << "the five-minute picture is the daily one";
    const std::wstring date = DateText(today);
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const ScreenInk title = PriceTitle(main);
        return FindText(title, date).x >= 0 && FindText(title, L"收:" + Price(day.close)).x >= 0;
    }, 20000)) << "the five-minute K-line does not end with today's bar at " << Narrow(Price(day.close));
    Snap(L"03d_5min");
    // A push moves it: the clock on for a moment, then still again; the last bar's close is
    // quotesim's new last price.
    s.time.Hold(false);
    const std::vector<COLORREF> pushed = Look(main, PriceTitle(main).w ? RECT{0, 0, ClientSize(main).cx, 24} : older);
    EXPECT_TRUE(testkit::PumpUntil([&] {
        return Look(main, RECT{0, 0, ClientSize(main).cx, 24}) != pushed;
    }, kLong)) << "the five-minute K-line does not move with the ticks";
    ASSERT_TRUE(HoldClock(s));
    const Bar later = TodaysBar(s, g.listStock);
    EXPECT_TRUE(testkit::PumpUntil([&] { return FindText(PriceTitle(main), L"收:" + Price(later.close)).x >= 0; }, 20000))
        << "the five-minute K-line's last bar does not close at the pushed price " << Narrow(Price(later.close));
    const std::vector<COLORREF> fiveMinutes = Settled(main, older);

    // 周线 from the daily bars: this week's bar last; then 日线 again.
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_title_2000"));
    EXPECT_TRUE(changes(fiveMinutes)) << "the weekly picture does not show";
    EXPECT_EQ("", TitleShows(main, WeeksBar(s, g.listStock))) << "the weekly K-line does not end with this week's bar";
    const std::vector<COLORREF> weekly = Settled(main, older);
    // Taken once the weeks show: right after the click it still held the five-minute picture.
    Snap(L"03d_weekly");
    EXPECT_NE(daily, weekly) << "weeks look like days";
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_title_1000"));
    EXPECT_TRUE(changes(weekly)) << "daily again does not show";
    EXPECT_EQ("", TitleShows(main, TodaysBar(s, g.listStock))) << "daily again does not end with today's bar";
}

void IndicatorPaneAndItsParameters(Session& s) {
    ASSERT_NE(nullptr, g.page);
    HWND history = ShownChild(g.page, L"history");
    ASSERT_NE(nullptr, history);
    std::vector<HWND> panes = Panes(history);
    ASSERT_EQ(3u, panes.size()) << "the K-line opens with price, volume and MACD";
    // 窗口数目 > 四个窗口: a fourth pane comes (with KDJ).
    ASSERT_TRUE(ChartMenu(s, panes[0], {2, 4})) << "the chart's menu did not close on 四个窗口";
    ASSERT_TRUE(testkit::PumpUntil([&] { return (panes = Panes(history)).size() == 4; }, kLong)) << "no fourth pane";
    ASSERT_TRUE(Drawn(panes[3]));
    const std::vector<COLORREF> kdj = Settled(panes[3], RECT{0, 0, ClientSize(panes[3]).cx, ClientSize(panes[3]).cy});
    // 切换技术指标 > MACD in the new pane (the list: VOL, KDJ, MACD, ...).
    ASSERT_TRUE(ChartMenu(s, panes[3], {4, 3}));
    EXPECT_TRUE(testkit::PumpUntil([&] { return LookAll(panes[3]) != kdj; }, kLong)) << "the pane still shows KDJ";
    EXPECT_TRUE(testkit::PumpUntil([&] {
        wchar_t name[16] = {};
        ::GetPrivateProfileStringW(L"history2", L"formula3", L"", name, 16, UserFile(L"config\\corvane.conf").c_str());
        return std::wstring(name) == L"MACD" && UserInt(L"config\\corvane.conf", L"history2", L"numchart") == 4;
    }, kLong)) << "the chart's settings do not keep four panes with MACD last";
    const std::vector<COLORREF> macd = Settled(panes[3], RECT{0, 0, ClientSize(panes[3]).cx, ClientSize(panes[3]).cy});

    // 指标参数设置 in the MACD pane: the parameter dialog; the user types 10, 30 and 7 and confirms.
    ASSERT_TRUE(ChartMenu(s, panes[3], {5}));
    HWND dialog = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return (dialog = FindTopLevel(s.pid, [](HWND w) { return Title(w) == L"指标参数设置"; })) != nullptr;
    }, kLong)) << "no parameter dialog";
    const wchar_t* typed[] = {L"10", L"30", L"7"};
    for (int i = 0; i < 3; ++i) {
        HWND box = ::GetDlgItem(dialog, 6029 + i);
        ASSERT_NE(nullptr, box);
        ::PostMessageW(box, EM_SETSEL, 0, -1);
        for (const wchar_t* c = typed[i]; *c; ++c) ::PostMessageW(box, WM_CHAR, *c, 1);
    }
    HWND ok = ::GetDlgItem(dialog, 6027);
    ASSERT_NE(nullptr, ok);
    RECT r;
    ::GetClientRect(ok, &r);
    Click(ok, POINT{r.right / 2, r.bottom / 2});
    EXPECT_TRUE(testkit::PumpUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, kLong))
        << "the dialog stays";
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const wchar_t* file = L"config\\formulaParam.conf";
        return UserInt(file, L"MACD", L"p1") == 10 && UserInt(file, L"MACD", L"p2") == 30 && UserInt(file, L"MACD", L"p3") == 7;
    }, kLong)) << "the parameters are not kept in the user's file";
    EXPECT_TRUE(testkit::PumpUntil([&] { return LookAll(panes[3]) != macd; }, kLong))
        << "the MACD pane does not change with its parameters";
    // Its figures at the last bar (End) are MACD(10,30,7) of the stock's days, the clock standing.
    const ClockHeld still(s);
    ASSERT_TRUE(still.held);
    ASSERT_TRUE(CursorOnToday(s, panes[0], TradeDate(s, g.listStock))) << "End does not show today's bar";
    const std::vector<double> want = MacdNow(s, g.listStock, 10, 30, 7);
    const std::wstring figures[] = {L"DIF:" + Figure(want[0]), L"DEA:" + Figure(want[1]), L"MACD:" + Figure(want[2])};
    std::string missing;
    EXPECT_TRUE(testkit::PumpUntil([&] {
        const ScreenInk title = InkOnScreen(panes[3], RECT{0, 0, ClientSize(panes[3]).cx, 22});
        missing.clear();
        for (const std::wstring& f : figures)
            if (FindText(title, f).x < 0) missing += " " + Narrow(f);
        return missing.empty();
    }, 20000)) << "the MACD pane does not show" << missing;
}

namespace {

// The newest day the terminal has filed of a stock's daily bars (0 before any): its K-line files
// each part of the history it asks for as the part comes in, the newest part last, and shows the
// days once it has them all.
int32_t LastFiledDay(const quotesim::Instrument& in) {
    const std::wstring name = (in.market == 0 ? L"SH" : L"SZ") + Wide(std::string(in.code, strnlen(in.code, sizeof in.code)));
    const std::string bytes = testkit::ReadFileBytes(Join(kInstall, L"data\\" + name + L"\\daily\\" + name + L".quote"));
    const size_t bars = bytes.size() / sizeof(tagHistoryData);
    if (bars == 0) return 0;
    tagHistoryData last;
    memcpy(&last, bytes.data() + (bars - 1) * sizeof last, sizeof last);
    return last.date;
}

}  // namespace

void ForwardAdjustedPrices(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    g.dividendStock = StockWithRecentDividend(s);
    ASSERT_FALSE(g.dividendStock.empty());
    std::printf("stock with a dividend: %s\n", g.dividendStock.c_str());
    // The user types its code: the keyboard wizard's page shows it; F5 for its K-line.
    HWND listHistory = ShownChild(g.page, L"history");
    ASSERT_NE(nullptr, listHistory);
    const size_t asked = Requests(s, cmd_historydata).size();
    HWND page = OpenByCode(s, Panes(listHistory).front(), g.dividendStock);
    ASSERT_NE(nullptr, page) << "the keyboard wizard did not open " << g.dividendStock;
    HWND history = KLineOf(s, page);
    ASSERT_NE(nullptr, history);
    EXPECT_EQ(g.dividendStock, RequestedInstrument(s, cmd_historydata, asked));
    std::vector<HWND> panes = Panes(history);
    ASSERT_FALSE(panes.empty());
    HWND main = panes.front();
    ASSERT_TRUE(Drawn(main));
    const RECT older = OlderBars(main);
    // The K-line opens forward-adjusted; 行情复权 > 不复权 shows the prices as they were traded
    // before the ex-right day, and 前复权 again the adjusted ones. The bar of the day before the
    // ex-right day (End, then Left back to it) shows quotesim's prices of that day: as traded, and
    // times the factor of its dividend (cut to whole price units, as the chart adjusts).
    const quotesim::Instrument& in = InstrumentOf(s, g.dividendStock);
    const int32_t exDay = in.events.back().date, dayBefore = quotesim::PreviousTradeDate(exDay);
    const std::vector<tagHistoryData> that = quotesim::DailyBars(in, quotesim::PreviousTradeDate(dayBefore), dayBefore);
    ASSERT_EQ(1u, that.size());
    // The K-line leaves out days without trade: Left steps over them.
    const int32_t today = TradeDate(s, g.dividendStock);
    size_t later = 0;
    for (const tagHistoryData& d : quotesim::DailyBars(in, dayBefore, today)) later += d.volume != 0 || d.date == today;
    const double factor = quotesim::ForwardFactorAfter(in, dayBefore);
    ASSERT_LT(factor, 1.0);
    auto cut = [&](int32_t price) { return (int32_t)std::trunc(price * factor); };
    const Bar traded = {that[0].open, that[0].high, that[0].low, that[0].close};
    const Bar forward = {cut(traded.open), cut(traded.high), cut(traded.low), cut(traded.close)};
    std::printf("%d bars after %d, the day before the ex-right day %d; factor %.6f\n", (int)later, dayBefore, exDay, factor);
    // The stock is new to the terminal: its days come from quotesim in parts. Left walks the days
    // the K-line has, so it waits until they are all in (today's bar alone shows from the first
    // push on).
    ASSERT_TRUE(testkit::PumpUntil([&] { return LastFiledDay(in) == quotesim::PreviousTradeDate(today); }, kLong))
        << "the K-line did not take in its days up to " << quotesim::PreviousTradeDate(today) << ": it filed up to "
        << LastFiledDay(in);
    // End puts the cursor on today's bar; Left then steps back to the day before. What of the bar
    // the title does not show, or why not.
    const std::wstring dayBeforeText = DateText(dayBefore);
    auto dayBeforeShows = [&](const Bar& bar) {
        if (!CursorOnToday(s, main, today)) return std::string("End does not show today's bar");
        for (size_t k = 0; k < later; ++k) Key(main, VK_LEFT);
        if (!testkit::PumpUntil([&] { return FindText(PriceTitle(main), dayBeforeText).x >= 0; }, 20000))
            return std::string("the bar ") + std::to_string(later) + " before today's is not " + Narrow(dayBeforeText);
        std::string wrong;
        testkit::PumpUntil([&] { return (wrong = TitleDiffers(main, bar)).empty(); }, 20000);
        return wrong;
    };
    EXPECT_NE(0, UserInt(L"config\\corvane.conf", L"history2", L"fuquan")) << "the K-line opens with traded prices";
    EXPECT_EQ("", dayBeforeShows(forward)) << "前复权 is not the traded prices times " << factor;
    const std::vector<COLORREF> adjusted = Settled(main, older);
    ASSERT_TRUE(ChartMenu(s, main, {3, 1}));
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(main, older) != adjusted; }, kLong))
        << "不复权 shows the same prices";
    EXPECT_TRUE(testkit::PumpUntil([&] { return UserInt(L"config\\corvane.conf", L"history2", L"fuquan") == 0; }, kLong));
    EXPECT_EQ("", dayBeforeShows(traded)) << "不复权 is not the traded prices";
    const std::vector<COLORREF> unadjusted = Settled(main, older);
    ASSERT_TRUE(ChartMenu(s, main, {3, 2}));
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(main, older) != unadjusted; }, kLong))
        << "前复权 shows the traded prices";
    EXPECT_TRUE(testkit::PumpUntil([&] { return UserInt(L"config\\corvane.conf", L"history2", L"fuquan") == 1; }, kLong));
    EXPECT_EQ("", dayBeforeShows(forward)) << "前复权 again is not the adjusted prices";
    Key(Focus(s, main), VK_ESCAPE);   // the cursor off again (it is on: Esc does not leave the chart)
    Settled(main, older);
    Snap(L"03g_forward_adjusted");
}

void TrendLineDrawn(Session& s) {
    ASSERT_FALSE(g.dividendStock.empty());
    HWND page = PageView(s.frame, kWizardPage);
    HWND history = page ? ShownChild(page, L"history") : nullptr;
    HWND bar = page ? ShownChild(page, L"chartcontrol") : nullptr;
    ASSERT_TRUE(history && bar);
    HWND main = Panes(history).front();
    const std::wstring file = DrawingsFile(g.dividendStock);
    auto drawn = [&] { return (int)::GetPrivateProfileIntW(L"Count", L"count", 0, file.c_str()); };
    EXPECT_EQ(0, drawn());
    // 画线 opens the palette; 线段, then two clicks in the price pane.
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_draw_line"));
    HWND palette = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return (palette = FindTopLevel(s.pid, [](HWND w) { return Title(w) == L"画线工具"; })) != nullptr;
    }, kLong)) << "no drawing palette";
    const std::vector<COLORREF> unarmed = LookAll(palette);
    EXPECT_GT(ClientSize(palette).cx, 20) << "the palette shows no tools";
    ASSERT_TRUE(ClickControl(palette, L"draw_line_popup_wnd", L"draw_line_popup_wnd_btn_3"));
    EXPECT_TRUE(testkit::PumpUntil([&] { return LookAll(palette) != unarmed; }, kLong)) << "线段 is not marked";
    RECT r;
    ::GetClientRect(main, &r);
    const RECT plot = {r.right / 4, r.bottom / 4, r.right * 3 / 4, r.bottom * 3 / 4};
    const std::vector<COLORREF> before = Settled(main, plot);
    const POINT from = {plot.left + 10, plot.bottom - 10}, to = {plot.right - 10, plot.top + 10};
    Click(main, from);
    ::PostMessageW(main, WM_MOUSEMOVE, 0, At(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    ::PostMessageW(main, WM_MOUSEMOVE, 0, At(to));
    Click(main, to);
    EXPECT_TRUE(testkit::PumpUntil([&] { return drawn() == 1; }, kLong))
        << "the line is not kept in " << std::string(file.begin(), file.end());
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(main, plot) != before; }, kLong)) << "no line on the chart";
    Snap(L"03h_trend_line");
}

void OverlayAdded(Session& s) {
    ASSERT_FALSE(g.dividendStock.empty() || g.listStock.empty());
    HWND page = PageView(s.frame, kWizardPage);
    HWND history = page ? ShownChild(page, L"history") : nullptr;
    HWND bar = page ? ShownChild(page, L"chartcontrol") : nullptr;
    ASSERT_TRUE(history && bar);
    HWND main = Panes(history).front();
    const RECT plot = OlderBars(main);
    const std::vector<COLORREF> before = Settled(main, plot);
    // 叠加: a menu of the watch list's other stocks; the user takes the first (the list's stock).
    std::set<HWND> shown;
    FindTopLevel(s.pid, [&](HWND w) { shown.insert(w); return false; });
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_title_add_stock"));
    HWND menu = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        return (menu = FindTopLevel(s.pid, [&](HWND w) { return !shown.count(w); })) != nullptr;
    }, kLong)) << "叠加 opens no menu";
    RECT item;
    ASSERT_TRUE(ControlRect(L"chart_control_add_stock_menu_wnd", L"chart_control_add_stock_menu_wnd_template_1_",
                            ClientSize(menu), &item));
    Click(menu, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    EXPECT_TRUE(testkit::PumpUntil([&] {
        return ReadFile(UserFile(L"config\\overlaystock.conf")).find(g.listStock.substr(g.listStock.find('_') + 1)) !=
               std::string::npos;
    }, kLong)) << "the overlay is not kept: " << ReadFile(UserFile(L"config\\overlaystock.conf"));
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(main, plot) != before; }, kLong)) << "no overlay line";
    // The title names the list's stock in the overlay's colour, and its bars run across the plot
    // in that colour, which the plot did not show before.
    COLORREF colour = (COLORREF)-1;
    size_t drawn = 0;
    EXPECT_TRUE(testkit::PumpUntil([&] { return (drawn = OverlayBars(s, main, g.listStock, &colour)) > 60; }, 20000))
        << "no bars of the overlay's colour: " << drawn << " pixels of " << std::hex << colour;
    EXPECT_LT((size_t)std::count(before.begin(), before.end(), colour) * 4, drawn) << "the colour was there before";
    Snap(L"03i_overlay");
}

void WatchListGainsTheStock(Session& s) {
    ASSERT_TRUE(s.frame && g.page);
    ASSERT_FALSE(g.listStock.empty());
    HWND bar = ShownChild(g.page, L"chartcontrol");
    ASSERT_NE(nullptr, bar);
    // 添加自选 in the chart's title bar: the stock goes into the watch list's file, and the button
    // says it would take it out again.
    g.watchEntry = g.listStock + "_0";   // market_code_type of a stock
    EXPECT_FALSE(HasLine(WatchListFile(), g.watchEntry));
    RECT button;
    ASSERT_TRUE(ControlRectShown(L"right_chart_control_wnd", L"btn_mainframe_index_page_middle_part_add_custom_stock", bar,
                                 {L"btn_mainframe_index_page_middle_part_Kline",
                                  L"btn_mainframe_index_page_middle_part_american_line",
                                  L"btn_mainframe_index_page_middle_part_price_close_line",
                                  L"btn_mainframe_index_page_middle_part_show_index",
                                  L"btn_mainframe_index_page_middle_part_statistics"},
                                 {L"layout_mainframe_home_page_chart_info"}, &button));
    // The parameter dialog of the step before has closed; its modal loop may still be ending,
    // with the frame disabled until it has: a user clicks once the frame takes clicks again.
    ASSERT_TRUE(testkit::PumpUntil([&] { return ::IsWindowEnabled(s.frame) != FALSE; }, kLong));
    const std::vector<COLORREF> before = Look(bar, button);
    ASSERT_TRUE(ClickBarButton(bar, L"btn_mainframe_index_page_middle_part_add_custom_stock"));
    EXPECT_TRUE(testkit::PumpUntil([&] { return HasLine(WatchListFile(), g.watchEntry); }, kLong))
        << "the watch list's file does not hold " << g.watchEntry << ": [" << WatchListFile() << "]";
    EXPECT_TRUE(testkit::PumpUntil([&] { return Look(bar, button) != before; }, kLong))
        << "the button does not change to 删除自选";
}

void WatchListKeptOverTheRestart(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_FALSE(g.watchEntry.empty());
    EXPECT_TRUE(HasLine(WatchListFile(), g.watchEntry)) << "[" << WatchListFile() << "]";
    // 自选 in the main view's category strip: the watch list shows the stock, and the terminal
    // takes its ticks for that row (nothing else on screen shows a stock now).
    ::SetForegroundWindow(s.frame);
    HWND view = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] { return (view = PageView(s.frame, 100)) != nullptr; }, kLong));
    HWND categories = ShownChild(view, L"listcontrol");
    ASSERT_NE(nullptr, categories);
    ASSERT_TRUE(ClickControl(categories, L"left_list_control_wnd", L"radio_mainframe_index_page_optional"));
    HWND grid = nullptr;
    ASSERT_TRUE(testkit::PumpUntil([&] {
        HWND list = ShownChild(view, L"basiclist");
        grid = list ? ::GetDlgItem(list, kGridId) : nullptr;
        return grid != nullptr;
    }, kLong)) << "the watch list does not show";
    EXPECT_TRUE(testkit::PumpUntil([&] { return SubscribedStocks(s).count(g.listStock) != 0; }, kLong))
        << "the watch list does not show " << g.listStock;
    RECT client;
    ::GetClientRect(grid, &client);
    const RECT firstRow = {0, kGridRow, client.right, 2 * kGridRow};
    EXPECT_TRUE(testkit::PumpUntil([&] { return !Plain(Look(grid, firstRow)); }, kLong)) << "its first row is empty";
    Snap(L"05a_watch_list");
}

namespace {

// The watch list's file, one entry ("market_code_type") a line.
std::vector<std::string> WatchEntries() {
    std::vector<std::string> lines;
    std::istringstream file(WatchListFile());
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The watch list's 代码 column: after 序号 (50 wide), 65 wide.
constexpr int kWatchCodeLeft = 50, kWatchCodeRight = 115;

// Whether the watch list's rows on screen are these entries, one a row by its code, and the row
// after them is empty.
bool WatchRowsShow(HWND grid, const std::vector<std::string>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t cut = entries[i].find('_'), end = entries[i].rfind('_');
        if (!CellShows(grid, (int)i, kWatchCodeLeft, kWatchCodeRight, Wide(entries[i].substr(cut + 1, end - cut - 1))))
            return false;
    }
    const int after = kGridRow * ((int)entries.size() + 1);
    return Plain(Look(grid, RECT{kWatchCodeLeft, after, kWatchCodeRight, after + kGridRow}));
}

std::string Lines(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& e : entries) text += " " + e;
    return text;
}

}  // namespace

void WatchListGrownWhileClosed(Session& s) {
    ASSERT_TRUE(::WaitForSingleObject(s.terminal.h, 0) == WAIT_OBJECT_0) << "the terminal still runs";
    // Three more stocks in the user's watch list, written into its file while the program is
    // closed: the rows the deletions after the restart work on.
    std::string file = WatchListFile();
    ASSERT_NE("<missing>", file);
    int added = 0;
    for (const std::string& key : g.byChange) {
        if (key == g.listStock || HasLine(file, key + "_0")) continue;
        file += key + "_0\r\n";
        if (++added == 3) break;
    }
    std::ofstream out(UserFile(L"config\\optionalstock.conf").c_str(), std::ios::binary | std::ios::trunc);
    out << file;
    ASSERT_TRUE(out.good());
}

void WatchListRowsDeleted(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    HWND view = PageView(s.frame, 100);
    HWND list = view ? ShownChild(view, L"basiclist") : nullptr;
    HWND grid = list ? ::GetDlgItem(list, kGridId) : nullptr;
    ASSERT_NE(nullptr, grid) << "the watch list does not show";
    std::vector<std::string> entries = WatchEntries();
    ASSERT_EQ(4u, entries.size()) << Lines(entries);
    EXPECT_TRUE(testkit::PumpUntil([&] { return WatchRowsShow(grid, entries); }, kLong))
        << "the watch list does not show its file:" << Lines(entries);
    // The second row clicked, then Delete twice: the row goes, the one that moved up into its
    // place stays highlighted and goes with the second Delete; the file holds what the list shows.
    Click(grid, POINT{kWatchCodeLeft + 10, 2 * kGridRow + kGridRow / 2});
    EXPECT_TRUE(testkit::PumpUntil([&] { return HighlightedRow(grid) == 1; }, kLong)) << "the click does not select the row";
    for (int press = 1; press <= 2; ++press) {
        entries.erase(entries.begin() + 1);
        Key(grid, VK_DELETE);
        EXPECT_TRUE(testkit::PumpUntil([&] { return WatchEntries() == entries; }, kLong))
            << "Delete " << press << ": the file holds" << Lines(WatchEntries()) << ", not" << Lines(entries);
        EXPECT_TRUE(testkit::PumpUntil([&] { return WatchRowsShow(grid, entries) && HighlightedRow(grid) == 1; }, kLong))
            << "Delete " << press << ": the list does not show" << Lines(entries) << " with the second row highlighted (row "
            << HighlightedRow(grid) << ")";
    }
    Snap(L"05a_watch_rows_deleted");
}

void PageDownOnTheMainViewsChart(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    HWND view = PageView(s.frame, 100);
    HWND list = view ? ShownChild(view, L"basiclist") : nullptr;
    HWND grid = list ? ::GetDlgItem(list, kGridId) : nullptr;
    HWND minute = view ? ShownChild(view, L"minute") : nullptr;
    ASSERT_TRUE(grid && minute) << "the main view shows no watch list beside a chart";
    const std::vector<std::string> entries = WatchEntries();
    ASSERT_GE(entries.size(), 2u);
    auto keyOf = [](const std::string& entry) { return entry.substr(0, entry.rfind('_')); };
    // A click on the first row shows its stock in the chart; Page Down on the chart moves the
    // list's highlight to the next row and the chart to its stock, Page Up both back.
    size_t asked = Requests(s, cmd_minutedata).size();
    Click(grid, POINT{kWatchCodeLeft + 10, kGridRow + kGridRow / 2});
    EXPECT_TRUE(testkit::PumpUntil([&] { return HighlightedRow(grid) == 0; }, kLong)) << "the click does not select the row";
    EXPECT_EQ(keyOf(entries[0]), RequestedInstrument(s, cmd_minutedata, asked)) << "the chart does not show the row's stock";
    for (const UINT key : {VK_NEXT, VK_PRIOR}) {
        const int row = key == VK_NEXT ? 1 : 0;
        asked = Requests(s, cmd_minutedata).size();
        KeyInChart(s, minute, key);
        EXPECT_EQ(keyOf(entries[(size_t)row]), RequestedInstrument(s, cmd_minutedata, asked))
            << (key == VK_NEXT ? "Page Down" : "Page Up") << " shows another stock";
        EXPECT_TRUE(testkit::PumpUntil([&] { return HighlightedRow(grid) == row; }, kLong))
            << (key == VK_NEXT ? "Page Down" : "Page Up") << " leaves the highlight on row " << HighlightedRow(grid);
    }
}

void ChartsComeBackAfterRestart(Session& s) {
    ASSERT_NE(nullptr, s.frame);
    ASSERT_FALSE(g.dividendStock.empty());
    // In the user's files: the line, the overlay, the indicator panes and their parameters.
    const wchar_t* params = L"config\\formulaParam.conf";
    EXPECT_EQ(10, UserInt(params, L"MACD", L"p1"));
    EXPECT_EQ(30, UserInt(params, L"MACD", L"p2"));
    EXPECT_EQ(7, UserInt(params, L"MACD", L"p3"));
    EXPECT_EQ(1u, ::GetPrivateProfileIntW(L"Count", L"count", 0, DrawingsFile(g.dividendStock).c_str()))
        << "the line is not kept";
    // On screen: the stock's K-line again, with four panes, the overlay's history asked for, and
    // the line where it was drawn.
    ::SetForegroundWindow(s.frame);
    HWND view = PageView(s.frame, 100);
    HWND minute = view ? ShownChild(view, L"minute") : nullptr;
    ASSERT_TRUE(minute && !Panes(minute).empty());
    HWND page = OpenByCode(s, Panes(minute).front(), g.dividendStock);
    ASSERT_NE(nullptr, page) << "the keyboard wizard did not open " << g.dividendStock;
    HWND history = KLineOf(s, page);
    ASSERT_NE(nullptr, history);
    EXPECT_TRUE(testkit::PumpUntil([&] { return Panes(history).size() == 4; }, kLong)) << "the fourth pane is gone";
    // The overlay: kept in the user's file, and the chart follows its ticks again.
    EXPECT_NE(std::string::npos,
              ReadFile(UserFile(L"config\\overlaystock.conf")).find(g.listStock.substr(g.listStock.find('_') + 1)));
    EXPECT_TRUE(testkit::PumpUntil([&] { return s.server.TickSubscriptions().count(g.listStock) != 0; }, kLong))
        << "the overlay did not come back";
    HWND main = Panes(history).front();
    size_t drawn = 0;
    COLORREF colour = (COLORREF)-1;
    EXPECT_TRUE(testkit::PumpUntil([&] { return (drawn = OverlayBars(s, main, g.listStock, &colour)) > 60; }, 20000))
        << "the overlay's bars are not on the chart (" << drawn << " pixels)";
    Snap(L"05b_charts_back");
}

namespace {

void CollectFiles(const std::wstring& folder, const std::wstring& relative, std::map<std::wstring, std::string>* out) {
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(Join(folder, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = Join(folder, name), inside = relative.empty() ? name : relative + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CollectFiles(path, inside, out);
        else
            (*out)[inside] = ReadFile(path);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace

std::map<std::wstring, std::string> UsersOwnFiles() {
    std::map<std::wstring, std::string> files;
    const std::wstring marker = UserFile(L"config");
    if (marker.empty()) return files;
    CollectFiles(marker.substr(0, marker.size() - wcslen(L"\\config")), L"", &files);
    return files;
}
