// corvaneHistoryChart, data side: daily files and answers, today's bar, minute days and their
// answers, shown bars, overlays, drawings and live pushes.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <cstring>

#include "corvaneHistoryChart.h"
#include "minutedata.h"
#include "chartfiles.h"
#include "quorChartDrawing.h"
#include "quorcharttitle.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quorfinancedata.h"
#include "quormathbase.h"
#include "quormemoryfactory.h"
#include "quormessages.h"

using namespace historychart;

namespace {

const tagFuquanIndex* SeedsOf(const tagStockBaseIndex& stock) {
    return _dataFinance ? _dataFinance->getStockSeed(StockMarket(stock), CodeOf(stock).c_str()) : nullptr;
}

int HhmmssToSeconds(long hhmmss) { return (int)(hhmmss / 10000 * 3600 + hhmmss / 100 % 100 * 60 + hhmmss % 100); }

// Where a bar stands in time, comparable across rebuilds of one period's bars.
int64_t BarTime(const tagHistoryData& b) { return b.date; }
int64_t BarTime(const tagMinuteDataBase& b) { return (int64_t)b.tradeDate * 1000000 + b.time; }

// The first of `count` bars in time order that is not before `time` (`count` when none).
template <typename Bar>
int FirstBarFrom(const Bar* bars, int count, int64_t time) {
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (BarTime(bars[mid]) < time) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

}  // namespace

// ---- small helpers -----------------------------------------------------------------------------------

long corvaneHistoryChart::LastTradeDate(int market) const {
    return _dataQuote ? (long)_dataQuote->GetLastTradeDate(market) : 0;
}

bool corvaneHistoryChart::IsCurrent(const tagStockBaseIndex& stock) const {
    return current && current->code[0] && SameInstrument(stock, *current);
}

corvaneHistoryChart::Overlay* corvaneHistoryChart::FindOverlay(const std::string& stockKey) {
    for (auto& [seq, ov] : overlays)
        if (_stricmp(StockKey(ov.index.record).c_str(), stockKey.c_str()) == 0) return &ov;
    return nullptr;
}

corvaneHistoryChart::Overlay* corvaneHistoryChart::FindOverlay(const tagStockBaseIndex& stock) {
    return FindOverlay(StockKey(stock));
}

int corvaneHistoryChart::complete(const std::string& key) const {
    auto it = complete_.find(key);
    return it == complete_.end() ? -1 : it->second;
}

int corvaneHistoryChart::getPreTradeDate(int market, long date) {
    if (!_dataQuote) return -1;
    long out = date;
    _dataQuote->GetPreTradeDate(market, date, out, 1);
    if (out != date) return (int)out;
    const int before = _dataQuote->GetTradeDateCount(market) > 0 ? 0 : BarDateBefore(market, date, 1);
    return before > 0 ? before : -1;
}

int corvaneHistoryChart::BarDateBefore(int market, long date, int n) const {
    auto search = [&](const tagHistoryData* bars, int count) {
        int i = count - 1;
        while (i >= 0 && bars[i].date >= date) --i;
        i -= n - 1;
        return i >= 0 ? (int)bars[i].date : 0;
    };
    if (current && current->code[0] && StockMarket(*current) == market && dailyCount > 0)
        return search(dailySource.data(), dailyCount);
    for (const auto& [seq, ov] : overlays)
        if (StockMarket(ov.index.record) == market && ov.index.barCount > 0)
            return search(ov.daily.data(), ov.index.barCount);
    return 0;
}

int corvaneHistoryChart::getNextTradeDate(int market, long date) {
    if (!_dataQuote) return -1;
    long out = date;
    _dataQuote->GetNextTradeDate(market, date, out, 1);
    return out == date ? -1 : (int)out;
}

bool corvaneHistoryChart::OwnAnswer(int market, const char* code, tagStockBaseIndex* record) const {
    return _dataQuote && _dataQuote->GetIndexAnsi(market, code, *record) == 1 &&
           IsSelfReciveData(StockKey(*record).c_str());
}

bool corvaneHistoryChart::IsSelfReciveData(const char* key) const {
    if (!key || !current || !current->code[0]) return false;
    if (_stricmp(key, StockKey(*current).c_str()) == 0) return true;
    for (const auto& [seq, ov] : overlays)
        if (_stricmp(key, StockKey(ov.index.record).c_str()) == 0) return true;
    return false;
}

void corvaneHistoryChart::ApplyPeriodIndex(int index) {
    if (!ValidPeriodIndex(index)) index = 0;
    periodIndex = index;
    periodValue = PeriodValue(index);
    minutePeriod = IsMinutePeriod(periodValue) ? 1 : 0;
    minutesPerBar = MinutesPerBar(periodValue);
}

// ---- daily history -------------------------------------------------------------------------------------

int corvaneHistoryChart::get_today_historyData(tagHistoryData* out, const tagStockBaseIndex& stock) {
    if (!out) return 0;
    *out = tagHistoryData{};
    if (!_dataQuote) return 0;
    const int market = StockMarket(stock);
    tagMARKETDATABase snapshot{};
    if (_dataQuote->GetMarketSnapShotByIndex(market, stock.listPos, snapshot) != 1) return 0;
    return TodayBar(snapshot, stock, get_first_tradetime_from_market(market), (int32_t)LastTradeDate(market), out) ? 1
                                                                                                                    : 0;
}

void corvaneHistoryChart::UpdateTodayBar(const tagStockBaseIndex& stock, tagHistoryData* bars, int& count) {
    tagHistoryData today;
    if (!bars || !get_today_historyData(&today, stock) || today.flag != 0) return;
    SourcesChanged();
    if (count > 0 && bars[count - 1].date == today.date) {
        bars[count - 1] = today;
    } else if (count == 0 || bars[count - 1].date < today.date) {
        AppendKeepNewest(bars, &count, kBarCapacity, &today, 1);
    }
}

void corvaneHistoryChart::SendHistoryRequest(const tagStockBaseIndex& stock, int32_t firstDate) {
    uint8_t request[kHistoryRequestBytes];
    BuildHistoryRequest(StockMarket(stock), CodeOf(stock).c_str(), firstDate, request);
    beginStatisticCommandRuntime(hwnd, cmd_historydata);
    quorSocketRequest(hwnd, cmd_historydata, request, kHistoryRequestBytes, 0);
}

int corvaneHistoryChart::GetHistoryData(const tagStockBaseIndex* stock) {
    if (!stock || stock->listPos == 0xFFFF || !current || !current->code[0]) return -1;
    const int market = StockMarket(*stock);
    const std::string key = StockKey(*stock);
    const long last = LastTradeDate(market);
    const int previous = getPreTradeDate(market, last);
    Overlay* ov = FindOverlay(*stock);
    if (!ov && !IsCurrent(*stock)) return 0;
    if (ov && ov->daily.empty()) return 1;
    SourcesChanged();
    if (!(ov ? ov->daily.Zero() : dailySource.Zero())) return ov ? 1 : -1;
    tagHistoryData* target = ov ? ov->daily.data() : dailySource.data();
    // One place stays free for today's bar.
    const DailyLoad load = ReadDailyFile(DailyFilePath(*stock, true), StockType(*stock), (int32_t)last, target,
                                         kBarCapacity - 1);
    int count = load.kept;
    const int32_t fileLast = load.lastDate;
    if (fileLast > 0 && previous > 0 && fileLast >= previous) {
        complete_[key] = 1;
        UpdateTodayBar(*stock, target, count);
    }
    if (ov) {
        ov->index.barCount = count;
        ov->index.firstDate = count > 0 ? target[0].date : 0;
        ov->index.lastDate = count > 0 ? target[count - 1].date : 0;
        ov->index.state = 0;
    } else {
        dailyCount = count;
    }
    const int next = fileLast > 0 ? getNextTradeDate(market, fileLast) : 0;
    if (fileLast > 0 && (next == -1 || next > previous)) {
        if (next == -1 || next >= last) complete_[key] = 1;
        ResetData(1, 1);
        return 0;
    }
    complete_[key] = 0;
    SendHistoryRequest(*stock, next);
    return -1;
}

int corvaneHistoryChart::OnRecvHistoryData(const char* block, size_t size, tagHistoryData* bars, int& count,
                                           int overlayFlag) {
    if (!block || !bars) return 0;
    HistoryAnswer answer;
    if (!ParseHistoryAnswer(block, size, &answer)) return 0;
    largestFirstDate = std::max<int>(largestFirstDate, answer.firstDate);
    tagStockBaseIndex record{};
    if (!_dataQuote || _dataQuote->GetIndexAnsi(answer.market, answer.code, record) != 1) return answer.more ? 1 : 0;
    const int type = StockType(record);
    const int32_t last = (int32_t)LastTradeDate(answer.market);
    std::vector<tagHistoryData> decoded;
    const int n = DecodeHistoryAnswer(answer, type, &decoded);

    SourcesChanged();
    count = std::max(0, std::min(count, kBarCapacity));
    // Today's bar stays the newest: take it off while older bars are added.
    tagHistoryData today{};
    const bool hadToday = count > 0 && bars[count - 1].date == last;
    if (hadToday) today = bars[--count];
    int32_t after = count > 0 ? bars[count - 1].date : 0;
    std::vector<tagHistoryData> usable;
    for (const tagHistoryData& bar : decoded)
        if (UsableDailyBar(bar, type, last, after)) {
            usable.push_back(bar);
            after = bar.date;
        }
    AppendKeepNewest(bars, &count, kBarCapacity - (hadToday ? 1 : 0), usable.data(), (int)usable.size());
    if (hadToday) AppendKeepNewest(bars, &count, kBarCapacity, &today, 1);

    // The main instrument's own answer files its bars; an overlay answer of the same instrument
    // would only repeat them.
    if (n > 0 && !(overlayFlag && IsCurrent(record)))
        AppendDailyFile(DailyFilePath(record, true), decoded.data(), n, last);

    if (!answer.more) {
        complete_[StockKey(record)] = 1;
        UpdateTodayBar(record, bars, count);
    }
    return answer.more ? 1 : 0;
}

void corvaneHistoryChart::OnHistoryAnswer(char* block) {
    const size_t size = block ? (size_t)quor_memory_size(block) : 0;
    HistoryAnswer answer;
    tagStockBaseIndex record{};
    if (!ParseHistoryAnswer(block, size, &answer) || !OwnAnswer(answer.market, answer.code, &record)) {
        quor_memory_release(block);
        return;
    }
    int result = 0, count = -1;
    const tagHistoryData* lastBars = nullptr;
    if (Overlay* ov = FindOverlay(record)) {
        int c = ov->index.barCount;
        result = OnRecvHistoryData(block, size, ov->daily.data(), c, 1);
        ov->index.barCount = c;
        ov->index.firstDate = c > 0 ? ov->daily[0].date : 0;
        ov->index.lastDate = c > 0 ? ov->daily[c - 1].date : 0;
        count = c;
        lastBars = ov->daily.data();
    }
    if (IsCurrent(record)) {
        result = OnRecvHistoryData(block, size, dailySource.data(), dailyCount, 0);
        count = dailyCount;
        lastBars = dailySource.data();
    }
    if (result == 0 && count >= 0) {
        const int market = answer.market;
        const long last = LastTradeDate(market);
        if (count == 0 || (lastBars && lastBars[count - 1].date == last)) {
            ResetData(1, 1);
        } else {
            tagMARKETDATABase snapshot{};
            _dataQuote->GetMarketSnapShotByIndex(market, record.listPos, snapshot);
            const int first = get_first_tradetime_from_market(market);
            const int now = HhmmssToSeconds(_quorMarketTradeTime[market]);
            if (now < first || snapshot.snapshotFlag == 1 || (snapshot.volume == 0 && snapshot.time / 10 > first))
                ResetData(1, 1);
            // Otherwise today's bar comes with the next live push, which rebuilds.
        }
    }
    quor_memory_release(block);
    endStatisticCommandRuntime(hwnd, cmd_historydata);
}

// ---- subscriptions and resets ---------------------------------------------------------------------------

int corvaneHistoryChart::QuerySubscribeHQTick(const tagStockBaseIndex* stock, int action) {
    if (!stock) return -1;
    tagSubscribeItem item{};
    item.market = (uint8_t)StockMarket(*stock);
    item.action = (uint8_t)action;
    const std::string code = CodeOf(*stock);
    memcpy(item.code, code.data(), std::min<size_t>(code.size(), 14));
    tagMARKETDATABase snapshot{};
    if (_dataQuote && _dataQuote->GetMarketSnapShotByIndex(item.market, stock->listPos, snapshot) == 1)
        item.version = snapshot.version;
    item.custom = stock->customFlag;
    item.kind = 1;
    item.owner = HwndToWire(hwnd);
    quor_subscribeHQTick(item);
    write_log(L"History_SubscribeItem: [marketID=%d],[symbol=%hs],[flag=%d]!! ", (int)item.market, item.code,
              (int)action);
    return 0;
}

bool corvaneHistoryChart::CancelAllSubscribe() {
    if (current && current->code[0]) QuerySubscribeHQTick(current, 0);
    for (auto& [seq, ov] : overlays) QuerySubscribeHQTick(&ov.index.record, 0);
    return true;
}

void corvaneHistoryChart::ClearBars() {
    SourcesChanged();
    shownDaily_ = keptDaily_ = DailyShownSet();
    keptDailyShown_ = Bars<tagHistoryData>();
    dailyCount = minuteCount = shownCount = previousShown = 0;
    dailySource.Zero();
    dailyShown.Zero();
    minuteSource.Zero();
    minuteShown.Zero();
    mainDays_.clear();
    asked_.clear();
    pendingMinute_ = 0;
    today_.clear();
}

int corvaneHistoryChart::ResetSelfData() {
    ClearBars();
    firstVisible = -1;   // a new instrument opens at its newest bars
    cursorBar = intervalStart = intervalEnd = -1;
    complete_.clear();
    tradeDate = current ? (int)LastTradeDate(StockMarket(*current)) : 0;
    return 0;
}

int corvaneHistoryChart::OnLeaveCurrentWnd() {
    if (current && current->code[0]) writePanitConfig();
    drawingsLoaded_ = 0;
    drawings_.clear();
    // Shown again, the instrument's file is read again.
    storedDrawingsRead_ = 0;
    storedDrawings_ = StoredHisDrawings();
    for (int i = 0; i < kMaxPanes; ++i)
        if (quorChartDrawing* d = quorChartDrawing::Of(&panes[i])) d->DrawGDI_RemoveAll();
    CancelAllSubscribe();
    ClearBars();
    for (auto& [seq, ov] : overlays) {
        ov.daily.Zero();
        ov.dailyShown.Zero();
        ov.keptDailyShown = Bars<tagHistoryData>();
        ov.minute.Zero();
        ov.minuteShown.Zero();
        ov.days.clear();
        ov.alignedCount = ov.dailyAligned = ov.keptDailyAligned = 0;
        const tagStockBaseIndex record = ov.index.record;
        ov.index = tagHisStockIndex{};
        ov.index.record = record;
        ov.index.state = -1;
    }
    return 0;
}

void corvaneHistoryChart::OnUpdateStkIndex() {
    OnLeaveCurrentWnd();
    if (!_dataQuote) return;
    // The code lists were replaced: look every overlay up again, drop those that are gone.
    std::vector<tagStockBaseIndex> keep;
    for (auto& [seq, ov] : overlays) {
        tagStockBaseIndex fresh{};
        if (_dataQuote->GetIndexAnsi(StockMarket(ov.index.record), CodeOf(ov.index.record).c_str(), fresh) == 1)
            keep.push_back(fresh);
    }
    del_overlay_stock_all();
    for (const tagStockBaseIndex& r : keep) OverlayStock(r);
}

// ---- minute-period history -----------------------------------------------------------------------------

bool corvaneHistoryChart::LoadMinuteDayFile(const tagStockBaseIndex& stock, long date, bool* exists) {
    std::vector<tagMinuteDataBase> day = ReadMinuteDay(MinuteDayPath(stock, date, false), exists);
    if (!*exists) return false;
    PrepareMinuteDay(StockMarket(stock), &day);
    StoreMinuteDay(stock, date, std::move(day));
    return true;
}

void corvaneHistoryChart::StoreMinuteDay(const tagStockBaseIndex& stock, long date, std::vector<tagMinuteDataBase> day) {
    Overlay* ov = FindOverlay(stock);
    if (ov) {
        ov->days[date] = std::move(day);
        ov->index.earliestMinuteDay = (int)ov->days.begin()->first;
        ov->index.latestMinuteDay = (int)ov->days.rbegin()->first;
    }
    if (IsCurrent(stock)) {
        auto& days = mainDays_[StockKey(stock)];
        if (ov) days[date] = ov->days[date];
        else days[date] = std::move(day);
    }
    RebuildMinuteSource(stock);
}

void corvaneHistoryChart::RebuildMinuteSource(const tagStockBaseIndex& stock) {
    SourcesChanged();
    const int market = StockMarket(stock);
    const long last = LastTradeDate(market);
    // Today's minutes from the live minute store, after the stored days.
    std::vector<tagMinuteDataBase> today;
    if (_dataQuote && market >= 0 && market < kQuorMinuteMarkets && _quorMaxMinuteBars[market] > 0) {
        std::vector<tagMinuteDataBase> series((size_t)_quorMaxMinuteBars[market]);
        if (_dataQuote->GetMinuteDataByIndex(market, stock.listPos, series.data()) == 1) {
            for (const tagMinuteDataBase& r : series)
                if (r.tradeDate == (int32_t)last) today.push_back(r);
            PrepareMinuteDay(market, &today);
        }
    }
    auto fill = [&](const std::map<long, std::vector<tagMinuteDataBase>>& days, tagMinuteDataBase* out, int* count) {
        *count = 0;
        if (!out) return;
        for (const auto& [date, day] : days)
            if (date != last) AppendKeepNewest(out, count, kBarCapacity, day.data(), (int)day.size());
        AppendKeepNewest(out, count, kBarCapacity, today.data(), (int)today.size());
    };
    if (Overlay* ov = FindOverlay(stock)) {
        fill(ov->days, ov->minute.data(), &ov->index.minuteCount);
    }
    if (IsCurrent(stock)) fill(mainDays_[StockKey(stock)], minuteSource.data(), &minuteCount);
}

int corvaneHistoryChart::HeldMinuteBars(const tagStockBaseIndex& stock) {
    if (Overlay* ov = FindOverlay(stock)) return ov->index.minuteCount / std::max(1, minutesPerBar);
    return minuteCount / std::max(1, minutesPerBar);
}

int corvaneHistoryChart::EarliestMinuteDay(const tagStockBaseIndex& stock) {
    if (IsCurrent(stock)) {
        auto& days = mainDays_[StockKey(stock)];
        return days.empty() ? 0 : (int)days.begin()->first;
    }
    Overlay* ov = FindOverlay(stock);
    return ov && !ov->days.empty() ? (int)ov->days.begin()->first : 0;
}

int corvaneHistoryChart::WalkMinuteDays(const tagStockBaseIndex& stock, long date) {
    const int market = StockMarket(stock);
    const long last = LastTradeDate(market);
    // Without a calendar when the instrument was shown, the reach comes from its daily bars.
    if (earliestAllowed >= last && _dataQuote && _dataQuote->GetTradeDateCount(market) <= 0)
        if (const int reach = BarDateBefore(market, last, 6)) earliestAllowed = reach;
    const std::string key = StockKey(stock);
    std::set<long>& asked = asked_[key];
    if (date == last) AskTodayMinutes(stock);
    RebuildMinuteSource(stock);
    long estimate = FindOverlay(stock) && !IsCurrent(stock) ? FindOverlay(stock)->index.minuteCount : minuteCount;
    const int perBar = std::max(1, minutesPerBar);
    std::vector<int32_t> dates;
    long d = date;
    for (int guard = 0; d > 0 && d >= earliestAllowed && guard < 4000; ++guard) {
        if (estimate / perBar > BarsWanted()) break;
        const bool loaded = IsCurrent(stock) ? mainDays_[key].count(d) != 0
                                             : (FindOverlay(stock) && FindOverlay(stock)->days.count(d) != 0);
        if (d != last && !loaded) {
            bool exists = false;
            if (LoadMinuteDayFile(stock, d, &exists)) {
                estimate = FindOverlay(stock) && !IsCurrent(stock) ? FindOverlay(stock)->index.minuteCount : minuteCount;
            } else if (!asked.count(d)) {
                // A day asked for once is not asked again: an answer without trading leaves no
                // file, and asking again would never end.
                if ((int)dates.size() == kMaxRequestDates) break;
                dates.push_back((int32_t)d);
                asked.insert(d);
                MinuteDayPath(stock, d, true);
                estimate += DayMinutes(market);
            }
        }
        const int p = getPreTradeDate(market, d);
        if (p <= 0 || p >= d) break;
        d = p;
    }
    if (dates.empty()) return 0;
    uint8_t request[kPeriodRequestBytes];
    BuildPeriodMinuteRequest(market, CodeOf(stock).c_str(), dates, request);
    pendingMinute_ += (int)dates.size();
    beginStatisticCommandRuntime(hwnd, cmd_period_minutedata);
    if (!quorSocketRequest(hwnd, cmd_period_minutedata, request, kPeriodRequestBytes, 0)) {
        // Nothing was queued: no answer will count down, and the days may be asked again.
        pendingMinute_ -= (int)dates.size();
        for (int32_t x : dates) asked.erase(x);
        return 0;
    }
    return (int)dates.size();
}

int corvaneHistoryChart::GetMinuteData_history(const tagStockBaseIndex* stock, int date) {
    if (!stock || !current || !current->code[0]) return -1;
    if (date < earliestAllowed) {
        ResetData(1, 1);
        return 1;
    }
    if (!FindOverlay(*stock) && !IsCurrent(*stock)) return 0;
    WalkMinuteDays(*stock, date);
    if (pendingMinute_ == 0) {
        ResetData(1, 1);
        return 1;
    }
    return 0;
}

int corvaneHistoryChart::insert_local_minutedata(const tagStockBaseIndex* stock, long date, int isOverlay,
                                                 const char* key) {
    if (!stock || !current || !current->code[0]) return -1;
    if (isOverlay && key && !FindOverlay(std::string(key))) return 1;
    const int market = StockMarket(*stock);
    long d = date;
    for (int guard = 0; d > 0 && d >= earliestAllowed && guard < 4000; ++guard) {
        if (HeldMinuteBars(*stock) > BarsWanted()) break;
        bool exists = false;
        const bool loaded = EarliestMinuteDay(*stock) != 0 && d >= EarliestMinuteDay(*stock);
        if (!loaded && !LoadMinuteDayFile(*stock, d, &exists)) break;
        const int p = getPreTradeDate(market, d);
        if (p <= 0 || p >= d) {
            d = 0;
            break;
        }
        d = p;
    }
    if (d >= earliestAllowed && d > 0 && HeldMinuteBars(*stock) <= BarsWanted()) WalkMinuteDays(*stock, d);
    if (pendingMinute_ == 0) ResetData(1, 1);
    return 0;
}

int corvaneHistoryChart::GetDelayMinuteData() {
    if (delayedLoadDone_) return -1;
    if (!current || !current->code[0]) return 0;
    const int market = StockMarket(*current);
    if (minutePeriod) {
        tradeDate = (int)LastTradeDate(market);
        GetMinuteData_history(current, tradeDate);
    } else if (GetHistoryData(current) == 0) {
        ResetData(1, 1);
    }
    delayedLoadDone_ = 1;
    return 1;
}

void corvaneHistoryChart::OnPeriodMinuteAnswer(char* block) {
    const size_t size = block ? (size_t)quor_memory_size(block) : 0;
    PeriodAnswer answer;
    tagStockBaseIndex record{};
    if (!ParsePeriodAnswer(block, size, &answer) || !OwnAnswer(answer.market, answer.code, &record)) {
        quor_memory_release(block);
        return;
    }
    if (pendingMinute_ > 0) --pendingMinute_;
    const long last = LastTradeDate(answer.market);
    const long date = answer.date ? answer.date : last;
    asked_[StockKey(record)].insert(date);
    std::vector<tagMinuteDataBase> day;
    if (answer.count > 0 && oneDay_.Zero()) {
        int mismatches = 0;
        const int n = DecodePeriodAnswer(answer, StockType(record), oneDay_.data(), &mismatches);
        if (mismatches > 0)
            write_log(L"unzip_minutedata->fromMin!=minIndex error,%d-%d", answer.market, (int)record.listPos);
        if (n > 0 && date < last) WriteMinuteDay(MinuteDayPath(record, date, true), oneDay_.data(), answer.fromMinute, n);
        day.assign(oneDay_.data() + answer.fromMinute, oneDay_.data() + answer.fromMinute + n);
        PrepareMinuteDay(answer.market, &day);
    }
    // Today's minutes come from the live store; a past day is kept, even without trading, so
    // that the walk goes on past it.
    if (date != last) StoreMinuteDay(record, date, std::move(day));
    quor_memory_release(block);
    endStatisticCommandRuntime(hwnd, cmd_period_minutedata);
    if (pendingMinute_ > 0 || !current || !current->code[0]) return;
    // Every answer is in: go on with earlier days where bars are still wanted, else rebuild.
    std::vector<tagStockBaseIndex> stocks{*current};
    for (auto& [seq, ov] : overlays) stocks.push_back(ov.index.record);
    for (const tagStockBaseIndex& s : stocks) {
        const int earliest = EarliestMinuteDay(s);
        if (earliest == 0 || HeldMinuteBars(s) > BarsWanted()) continue;
        const int before = getPreTradeDate(StockMarket(s), earliest);
        if (before > 0 && before >= earliestAllowed) WalkMinuteDays(s, before);
    }
    if (pendingMinute_ == 0) ResetData(1, 1);
}

int corvaneHistoryChart::pendingTodayAnswers() const {
    int n = 0;
    for (const auto& [key, state] : today_) n += state == 1;
    return n;
}

void corvaneHistoryChart::AskTodayMinutes(const tagStockBaseIndex& stock) {
    const int market = StockMarket(stock);
    const int minutes = minutechart::MinutesPerDay(market);
    const std::string key = StockKey(stock);
    // An answer still due from before a re-login went with the old connection.
    if (minutes <= 0 || (today_[key] == 1 && quorSocketRelogins() == todayLogins_)) return;
    std::vector<tagMinuteDataBase> day((size_t)minutechart::kDaySlots);
    const int held = minutechart::TodayFromStore(stock, day.data());
    if (held >= minutes) {
        today_[key] = 2;   // the whole day is there
        return;
    }
    // The last minute held may have been still forming: it comes again with the rest.
    const int from = std::max(0, held - 1);
    uint8_t request[minutechart::kMinuteRequestBytes];
    minutechart::BuildMinuteRequest(stock, LastTradeDate(market), from, from > 0, request);
    today_[key] = 1;
    todayLogins_ = quorSocketRelogins();
    beginStatisticCommandRuntime(hwnd, cmd_minutedata);
    if (!quorSocketRequest(hwnd, cmd_minutedata, request, minutechart::kMinuteRequestBytes, 0))
        today_.erase(key);   // nothing was queued: the next tick asks again
}

void corvaneHistoryChart::OnTodayMinuteAnswer(char* block) {
    const size_t size = block ? (size_t)quor_memory_size(block) : 0;
    minutechart::MinuteAnswer answer;
    tagStockBaseIndex record{};
    if (!minutechart::ParseMinuteAnswer(block, size, &answer) || !OwnAnswer(answer.market, answer.code, &record)) {
        quor_memory_release(block);
        return;
    }
    today_[StockKey(record)] = 2;
    const long last = LastTradeDate(answer.market);
    if ((answer.date == 0 || answer.date == last) && answer.length > 0) {
        std::vector<tagMinuteDataBase> day((size_t)minutechart::kDaySlots);
        // What the store holds before the answer's first slot stays; from there the answer holds.
        const int held = minutechart::TodayFromStore(record, day.data());
        const int from = answer.fromMinute;
        if (from <= held) {
            std::fill(day.begin() + from, day.end(), tagMinuteDataBase{});
            int mismatches = 0;
            if (minutechart::DecodeMinuteRecords(answer.market, StockType(record), (int32_t)last, answer, day.data(),
                                                 &mismatches) > 0)
                minutechart::PutTodayInStore(record, day.data());
            if (mismatches > 0)
                write_log(L"unzip_minutedata->fromMin!=minIndex error,%d-%d", answer.market, (int)record.listPos);
        }
    }
    quor_memory_release(block);
    endStatisticCommandRuntime(hwnd, cmd_minutedata);
    RebuildMinuteSource(record);
    if (minutePeriod) ResetData(1, 1);
}

// ---- shown bars -------------------------------------------------------------------------------------------

int corvaneHistoryChart::SourceToShowData(const tagStockBaseIndex* stock, const tagHistoryData* bars,
                                          tagHistoryData* out, long& count, long& outCount) {
    if (count < 1 || !stock) {
        if (out == dailyShown.data()) dailyShown.Zero();
        else if (out) memset(out, 0, sizeof(tagHistoryData) * (size_t)kBarCapacity);
        outCount = 0;
        return 1;
    }
    outCount = ShowDaily(bars, (int)std::min<long>(count, kBarCapacity), periodValue, SeedsOf(*stock), fuquan, out,
                         kBarCapacity);
    return 0;
}

int corvaneHistoryChart::SourceToShowData(const tagStockBaseIndex* stock, const tagMinuteDataBase* bars,
                                          tagMinuteDataBase* out, long& count, long& outCount) {
    if (count < 1 || !stock) {
        if (out == minuteShown.data()) minuteShown.Zero();
        else if (out) memset(out, 0, sizeof(tagMinuteDataBase) * (size_t)kBarCapacity);
        outCount = 0;
        return 1;
    }
    outCount = ShowMinute(StockMarket(*stock), bars, (int)std::min<long>(count, kBarCapacity), periodValue,
                          SeedsOf(*stock), fuquan, out, kBarCapacity);
    return 0;
}

int corvaneHistoryChart::getoffsetbyDateTime(long date, long time, long period) const {
    for (int i = 0; i < shownCount; ++i) {
        if (IsMinutePeriod((int)period)) {
            const tagMinuteDataBase& b = minuteShown[i];
            if (b.tradeDate == date && b.time == time) return i;
        } else if (dailyShown[i].date == date) {
            return i;
        }
    }
    return -1;
}

void corvaneHistoryChart::getDateTimebyoffset(long& date, long& time, long offset, long period) const {
    date = 0;
    time = -1;
    if (shownCount < 1) return;
    offset = std::max(0L, std::min(offset, (long)shownCount - 1));
    if (!IsMinutePeriod((int)period)) {
        date = dailyShown[(int)offset].date;
    } else {
        date = minuteShown[(int)offset].tradeDate;
        time = minuteShown[(int)offset].time;
    }
}

bool corvaneHistoryChart::Period_Count(tagPreiodCountInfo& info) const {
    if (intervalStart < 0 || intervalEnd < 0 || intervalStart == intervalEnd) return false;
    const int base = std::max(0, firstVisible);
    const int decimals = current ? StockPriceDecimals(*current) : 0;
    if (minutePeriod)
        return CountMinute(minuteShown.data(), shownCount, base + intervalStart, base + intervalEnd, decimals, &info);
    return CountDaily(dailyShown.data(), shownCount, base + intervalStart, base + intervalEnd, decimals, &info);
}

int corvaneHistoryChart::AlignOverlayShowData(Overlay& ov) {
    ov.alignedCount = 0;
    const tagStockBaseIndex& r = ov.index.record;
    if (minutePeriod) {
        long n = ov.index.minuteCount, shown = 0;
        if (n < 1 || ov.minuteShown.empty()) return 0;
        // Kept per thread; only the bars converted make its pages resident.
        thread_local Bars<tagMinuteDataBase> scratch(kBarCapacity);
        if (scratch.empty()) return 0;
        shown = ShowMinute(StockMarket(r), ov.minute.data(), (int)n, periodValue, SeedsOf(r), fuquan, scratch.data(),
                           kBarCapacity);
        ov.alignedCount = AlignMinute(minuteShown.data(), shownCount, scratch.data(), (int)shown, ov.minuteShown.data());
    } else {
        long n = ov.index.barCount, shown = 0;
        if (n < 1 || ov.dailyShown.empty()) return 0;
        // Days with nothing to adjust are aligned from the overlay's own bars, without a copy.
        const tagFuquanIndex* seeds = SeedsOf(r);
        if (ShowDailyAsIs(periodValue, seeds, fuquan)) {
            shown = std::min<long>(n, kBarCapacity);
            ov.alignedCount = AlignDaily(dailyShown.data(), shownCount, ov.daily.data(), (int)shown, ov.dailyShown.data());
            return 0;
        }
        thread_local Bars<tagHistoryData> scratch(kBarCapacity);
        if (scratch.empty()) return 0;
        shown = ShowDaily(ov.daily.data(), (int)n, periodValue, seeds, fuquan, scratch.data(), kBarCapacity);
        ov.alignedCount = AlignDaily(dailyShown.data(), shownCount, scratch.data(), (int)shown, ov.dailyShown.data());
    }
    return 0;
}

corvaneHistoryChart::DailyShownKey corvaneHistoryChart::DailyKeyNow() const {
    DailyShownKey key;
    key.generation = sourceGeneration_;
    key.period = periodValue;
    key.fuquan = fuquan;
    key.mainBars = dailyCount;
    // The intervals are the finance store's, which may replace them at any time.
    auto addSeeds = [&key](const tagStockBaseIndex& stock) {
        const size_t at = key.seeds.size();
        key.seeds.push_back(0);
        for (const tagFuquanIndex* node = SeedsOf(stock); node; node = node->next)
            key.seeds.insert(key.seeds.end(), {(double)node->firstDate, (double)node->lastDate, node->forwardFactor,
                                               node->backwardFactor});
        key.seeds[at] = (double)(key.seeds.size() - at - 1);
    };
    if (current) addSeeds(*current);
    for (const auto& [seq, ov] : overlays) {
        key.overlays.push_back(seq);
        key.overlays.push_back(ov.index.barCount);
        addSeeds(ov.index.record);
    }
    return key;
}

void corvaneHistoryChart::ShowDailyBars() {
    const DailyShownKey want = DailyKeyNow();
    auto swapSets = [this] {
        std::swap(dailyShown, keptDailyShown_);
        std::swap(shownDaily_, keptDaily_);
        for (auto& [seq, ov] : overlays) {
            std::swap(ov.dailyShown, ov.keptDailyShown);
            std::swap(ov.dailyAligned, ov.keptDailyAligned);
        }
    };
    if (shownDaily_.valid && shownDaily_.key == want) {
        // Already shown (days, then minutes, then the same days again).
    } else if (keptDaily_.valid && keptDaily_.key == want) {
        swapSets();   // back to the period shown before
    } else {
        // Bars still good for the period they show are kept for a switch back to it; the second
        // set of buffers is made the first time it is needed.
        bool keep = shownDaily_.valid && shownDaily_.key.generation == sourceGeneration_;
        if (keep && keptDailyShown_.empty()) keptDailyShown_ = Bars<tagHistoryData>(kBarCapacity);
        keep = keep && !keptDailyShown_.empty();
        for (auto& [seq, ov] : overlays) {
            if (keep && ov.keptDailyShown.empty()) ov.keptDailyShown = Bars<tagHistoryData>(kBarCapacity);
            keep = keep && !ov.keptDailyShown.empty();
        }
        if (keep) swapSets();
        shownDaily_ = DailyShownSet();
        long count = dailyCount, out = 0;
        SourceToShowData(current, dailySource.data(), dailyShown.data(), count, out);
        shownCount = (int)out;
        for (auto& [seq, ov] : overlays) {
            AlignOverlayShowData(ov);
            ov.dailyAligned = ov.alignedCount;
        }
        shownDaily_.valid = true;
        shownDaily_.key = want;
        shownDaily_.count = shownCount;
    }
    shownCount = shownDaily_.count;
    for (auto& [seq, ov] : overlays) ov.alignedCount = ov.dailyAligned;
}

// ---- overlays ---------------------------------------------------------------------------------------------

int corvaneHistoryChart::OverlayStock(const tagStockBaseIndex& stock) {
    if (overlays.size() >= (size_t)kMaxOverlays) return 2;
    if (FindOverlay(stock)) return 3;
    SourcesChanged();
    const int seq = nextSeq_++;
    Overlay& ov = overlays[seq];
    ov.seq = seq;
    char key[48];
    snprintf(key, sizeof key, "%d_%d_%s", seq, StockMarket(stock), CodeOf(stock).c_str());
    ov.key = key;
    ov.index.record = stock;
    ov.index.nextTradeDate = (int)LastTradeDate(StockMarket(stock)) + 1;
    ov.index.state = -1;
    ov.daily = Bars<tagHistoryData>(kBarCapacity);
    ov.dailyShown = Bars<tagHistoryData>(kBarCapacity);
    ov.minute = Bars<tagMinuteDataBase>(kBarCapacity);
    ov.minuteShown = Bars<tagMinuteDataBase>(kBarCapacity);
    ov.colour = slotColours_[overlays.size() - 1];
    return 0;
}

void corvaneHistoryChart::del_overlay_stock_all() {
    for (auto& [seq, ov] : overlays) QuerySubscribeHQTick(&ov.index.record, 0);
    SourcesChanged();
    overlays.clear();
    ResetColor(0, 0);
}

void corvaneHistoryChart::del_overlay_stock_one(const tagStockBaseIndex* stock) {
    int slot = 0;
    for (auto it = overlays.begin(); it != overlays.end(); ++it, ++slot) {
        const bool match = stock ? SameInstrument(it->second.index.record, *stock) : slot == selectedOverlay;
        if (!match) continue;
        // The chart's own instrument keeps its subscription when it leaves the overlays.
        if (!IsCurrent(it->second.index.record)) QuerySubscribeHQTick(&it->second.index.record, 0);
        SourcesChanged();
        overlays.erase(it);
        ResetColor(slot, (int)overlays.size());
        int k = 0;
        for (auto& [seq, ov] : overlays) ov.colour = slotColours_[k++];
        return;
    }
}

void corvaneHistoryChart::ResetColor(int from, int count) {
    if (count <= 0) {
        for (int k = 0; k < kMaxOverlays; ++k) slotColours_[k] = OverlayColour(k);
        return;
    }
    for (int k = std::max(0, from); k < std::min(count, kMaxOverlays - 1); ++k) slotColours_[k] = slotColours_[k + 1];
    for (int k = count; k < kMaxOverlays; ++k) slotColours_[k] = GetInvaliddColor(count);
}

COLORREF corvaneHistoryChart::GetInvaliddColor(int count) const {
    for (int c = 0; c < kMaxOverlays; ++c) {
        bool used = false;
        for (int k = 0; k < std::min(count, kMaxOverlays); ++k) used |= slotColours_[k] == OverlayColour(c);
        if (!used) return OverlayColour(c);
    }
    return OverlayColour(0);
}

void corvaneHistoryChart::GetOverlayStock(std::vector<tagStockBaseIndex>& out) const {
    for (const auto& [seq, ov] : overlays) out.push_back(ov.index.record);
}

int corvaneHistoryChart::ReadOverlayStock() {
    del_overlay_stock_all();
    if (!_dataQuote) return 0;
    for (const std::string& key : ReadHisOverlayKeys(listCategory, __overlayStockConfig__)) {
        int market = -1;
        std::string code;
        tagStockBaseIndex r{};
        if (chartdata::SplitOverlayKey(key, &market, &code) && _dataQuote->GetIndexAnsi(market, code.c_str(), r) == 1)
            OverlayStock(r);
    }
    return 0;
}

int corvaneHistoryChart::WriteOverlayStock() {
    std::vector<std::string> keys;
    for (const auto& [seq, ov] : overlays) keys.push_back(StockKey(ov.index.record));
    WriteHisOverlayKeys(listCategory, keys, __overlayStockConfig__);
    return 0;
}

// ---- drawings -----------------------------------------------------------------------------------------------

void corvaneHistoryChart::readPaintConfig() {
    drawings_.clear();
    if (!current || !current->code[0]) return;
    // Reading needs no folder: writing makes it (a check per rebuild cost a file-system call).
    const std::wstring path = HisDrawingsPath(*current, false);
    // The file is read once per instrument shown and again after this process wrote or removed
    // a drawings file; every rebuild in between (a period switch, a tick) places the copy kept.
    const long changes = HisDrawingsFileChanges();
    if (!storedDrawingsRead_ || path != storedDrawingsPath_ || changes != storedDrawingsChanges_) {
        storedDrawings_ = ReadStoredHisDrawings(path);
        storedDrawingsPath_ = path;
        storedDrawingsChanges_ = changes;
        storedDrawingsRead_ = 1;
    }
    drawings_ = PlaceHisDrawings(
        storedDrawings_,
        [this](long date, long time, long period) { return getoffsetbyDateTime(date, time, period); }, shownCount);
    // The main pane shows and edits them.
    if (quorChartDrawing* pane = quorChartDrawing::Of(&panes[0])) {
        pane->DrawGDI_RemoveAll();
        for (const HistoryDrawing& d : drawings_) pane->DrawGDI_Add(DrawGDIFromStored(d));
    }
    drawingsLoaded_ = 1;
}

void corvaneHistoryChart::writePanitConfig() {
    // Once the chart was left its panes are emptied: writing them then would wipe the file.
    if (!current || !current->code[0] || !drawingsLoaded_) return;
    if (quorChartDrawing* pane = quorChartDrawing::Of(&panes[0]); pane && panes[0].GetSafeHwnd()) {
        drawings_.clear();
        for (int i = 0; i < pane->DrawGDI_GetCount(); ++i) {
            const tagDrawGDI* g = pane->DrawGDI_GetAt(i);
            if (!g) continue;
            drawings_.push_back(StoredFromDrawGDI(*g));
        }
    }
    WriteHisDrawings(HisDrawingsPath(*current, true), drawings_,
                     [this](long* date, long* time, long position, long period) {
                         getDateTimebyoffset(*date, *time, position, period);
                     });
}

void corvaneHistoryChart::deletePanitConfig() {
    if (!current || !current->code[0]) return;
    DeleteHisDrawings(HisDrawingsPath(*current, false));
}

// ---- showing an instrument and live pushes --------------------------------------------------------------------

void corvaneHistoryChart::PostTitle(const tagStockBaseIndex& stock, const tagMARKETDATABase* snapshot) {
    heldTitle_.Drop();
    minutechart::PostTitleRecord(titleBarWnd, stock, snapshot);
}

void corvaneHistoryChart::LoadInstrument() {
    if (!current || !current->code[0]) return;
    std::vector<tagStockBaseIndex> others;
    GetOverlayStock(others);
    if (minutePeriod) {
        tradeDate = (int)LastTradeDate(StockMarket(*current));
        QuerySubscribeHQTick(current, 1);
        for (const tagStockBaseIndex& o : others) QuerySubscribeHQTick(&o, 1);
        for (const tagStockBaseIndex& o : others)
            if (!IsCurrent(o)) WalkMinuteDays(o, (long)LastTradeDate(StockMarket(o)));
        GetMinuteData_history(current, tradeDate);
    } else {
        for (const tagStockBaseIndex& o : others) {
            QuerySubscribeHQTick(&o, 1);
            if (!IsCurrent(o)) GetHistoryData(&o);
        }
        QuerySubscribeHQTick(current, 1);
        GetHistoryData(current);
    }
}

void corvaneHistoryChart::ShowInstrument(const tagStockBaseIndex& stock, int action) {
    // A hidden chart neither loads nor subscribes: the view posts the instrument again when it
    // shows the chart.
    if (!hwnd || !::IsWindowVisible(hwnd)) return;
    // The title bar hears of every record the chart is given, as it came (whatever the action,
    // and when it is the instrument already shown, which the title bar may not show: the minute
    // chart shares it). Every sender posts a record it keeps alive, and the title bar copies it.
    if (titleBarWnd) ::PostMessageW(titleBarWnd, WM_SHOW_STOCK, reinterpret_cast<WPARAM>(&stock), action);
    // The chart's own record posted back (a new code list, shown again after it was left) is no
    // step of the user's: the keyboard and the drawing tool stay where the user left them.
    const bool again = &stock == current;
    // The price pane takes the keyboard only inside the active window: focus given to a window
    // under another one (a page detached from the frame) would bring the frame above it.
    if (!again && !mainViewFlag && panes[0].GetSafeHwnd() && ::GetActiveWindow() == ::GetAncestor(hwnd, GA_ROOT))
        ::SetFocus(panes[0].GetSafeHwnd());
    const int market = StockMarket(stock);
    const long last = LastTradeDate(market);
    long earliest = last;
    if (_dataQuote) _dataQuote->GetPreTradeDate(market, last, earliest, 6);
    earliestAllowed = (int)earliest;
    previousShown = 0;
    stopped_ = 0;
    listCategory = StockType(stock);
    panes[0].CancelDrawing(again);
    tooltipBar_ = -1;
    zoomLevel = 15;
    for (int i = 0; i < paneCount; ++i)
        if (panes[i].GetSafeHwnd()) visibleCapacity = VisibleCapacityOf(i);
    if (action == 21 || action == 22 || action == 23) {
        if (IsCurrent(stock)) {
            ResetData(1, 1);
            return;
        }
        if (current && current->code[0]) OnLeaveCurrentWnd();
    } else if (action != 2) {
        return;
    } else if (current && current->code[0] && !IsCurrent(stock)) {
        OnLeaveCurrentWnd();
    }
    *current = stock;
    ResetSelfData();
    ReadOverlayStock();
    PostTitle(stock, nullptr);
    if (action == 2 || !watchListFlag) LoadInstrument();
}

void corvaneHistoryChart::OnTick(LPARAM slot) {
    if (stopped_) return;
    if (hwnd && !::IsWindowVisible(hwnd)) {
        // What the block's earlier ticks changed is done before the instrument is left, as it
        // would have been tick by tick.
        DrawTicked();
        OnLeaveCurrentWnd();
        stopped_ = 1;
        return;
    }
    if (slot == 0) {
        TickChanged();
        return;
    }
    if (!_dataQuote) return;
    tagItemIndex2 locator = 0;
    if (!_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator)) return;
    tagStockBaseIndex record{};
    if (_dataQuote->GetStockByIndex(ItemIndex2Market(locator), ItemIndex2Position(locator), record) == -1) return;
    if (!IsSelfReciveData(StockKey(record).c_str())) return;
    tagMARKETDATABase snapshot{};
    // The ring slot may hold another instrument's tick by now.
    if (!_dataQuote->getMktSnapshotFromCache(locator, snapshot)) return;
    const int market = StockMarket(record);
    if (((market == 0 || market == 1) && snapshot.time / 10 < 33900) || snapshot.snapshotFlag == 1) {
        TickChanged();
        return;
    }
    if (IsCurrent(record)) {
        if (InLiveBlock()) heldTitle_.Hold(record, snapshot);
        else PostTitle(record, &snapshot);
    }
    // Today's minutes move with the ticks in every period, so that a minute period finds them
    // current. Before they were brought up to date a tick would fill the gap with flat minutes.
    auto today = today_.find(StockKey(record));
    const bool merged =
        today != today_.end() && today->second == 2 && minutechart::MergeTickIntoStore(record, snapshot);
    if (minutePeriod) {
        if (!merged) AskTodayMinutes(record);
        RebuildMinuteSource(record);
    }
    // Today's daily bar moves with the ticks in a minute period too, once the days are there: a
    // switch back to days shows it as it is now, not as it was when the minutes were chosen.
    if (Overlay* ov = FindOverlay(record)) {
        if (!minutePeriod || ov->index.barCount > 0) UpdateTodayBar(record, ov->daily.data(), ov->index.barCount);
    }
    if (IsCurrent(record) && (!minutePeriod || dailyCount > 0)) UpdateTodayBar(record, dailySource.data(), dailyCount);
    TickChanged();
}

void corvaneHistoryChart::TickChanged() {
    tickRebuildOwed_ = true;
    if (!InLiveBlock()) DrawTicked();
}

void corvaneHistoryChart::DrawTicked() {
    tagStockBaseIndex titled;
    tagMARKETDATABase titleSnapshot;
    if (heldTitle_.Take(&titled, &titleSnapshot) && IsCurrent(titled)) PostTitle(titled, &titleSnapshot);
    if (!tickRebuildOwed_) return;
    tickRebuildOwed_ = false;
    ResetData(1, 1);
}

void corvaneHistoryChart::OnLiveBlockEnd() {
    // A block handed over inside another one (a message loop run by a handler) ends while the
    // outer one goes on: the outer one's end draws.
    if (!InLiveBlock()) DrawTicked();
}

// ---- the shown series (data part of the rebuild) -----------------------------------------------------------

void corvaneHistoryChart::ResetData(int convert, int repaint) {
    (void)repaint;
    // The bar under the cursor: bars arriving move the window (history put in front of today's
    // bar, a new day or minute after the newest), and the cursor, with the title that shows its
    // bar, stays on that bar instead of on its place in the window. On the newest bar it stays on
    // the newest, the live one.
    const bool cursorOnBar = convert && periodValue == lastPeriodValue && cursorBar >= 0 && cursorBar < windowCount &&
                             firstVisible >= 0 && firstVisible + cursorBar < shownCount;
    const bool cursorOnNewest = cursorOnBar && firstVisible + cursorBar == shownCount - 1;
    int64_t cursorTime = 0;
    if (cursorOnBar) {
        const int bar = firstVisible + cursorBar;
        cursorTime = minutePeriod ? BarTime(minuteShown[bar]) : BarTime(dailyShown[bar]);
    }
    if (convert) {
        ++rebuilds;
        drawingsStale_ = 1;
        // A caller may have written the loaded bars straight into their buffers.
        if (convert != kConvertPeriod) SourcesChanged();
        if (minutePeriod) {
            long count = minuteCount, out = 0;
            SourceToShowData(current, minuteSource.data(), minuteShown.data(), count, out);
            shownCount = (int)out;
            for (auto& [seq, ov] : overlays) AlignOverlayShowData(ov);
        } else {
            ShowDailyBars();
        }
    }
    // Older history put in front of a full window keeps the same bars in view; a window that
    // showed every bar there was (a stock's first opening: today's bar alone until its history
    // arrives) opens at the newest bars instead of leaving today's bar alone at the left edge.
    // A window that showed the newest bar goes on showing it as the series grows: a long history
    // comes in parts, oldest first, and a rebuild between two parts must not leave the window on
    // the first part's last days.
    const bool grew = shownCount > previousShown && previousShown != 0 && periodValue == lastPeriodValue;
    if (grew && firstVisible > 0 && firstVisible + windowCount >= previousShown)
        firstVisible = -1;
    else if (grew && firstVisible == 0 && shownCount > visibleCapacity)
        firstVisible = previousShown >= visibleCapacity ? firstVisible + shownCount - previousShown : -1;
    lastPeriodValue = periodValue;
    previousShown = shownCount;
    // With no bars yet the window keeps waiting to open at the newest ones (a rebuild before the
    // daily file or the server's answer is read would otherwise pin it to the oldest bar).
    if (firstVisible < 0 && shownCount > 0) firstVisible = std::max(0, shownCount - visibleCapacity);
    if (shownCount > 0) firstVisible = std::max(0, std::min(firstVisible, shownCount - 1));
    windowCount = firstVisible < 0 ? 0 : std::max(0, std::min({visibleCapacity, shownCount, shownCount - firstVisible}));
    if (cursorOnBar && windowCount > 0) {
        // Out of the window it waits at the window's edge nearest to its bar.
        const int bar = cursorOnNewest ? shownCount - 1
                        : minutePeriod ? FirstBarFrom(minuteShown.data(), shownCount, cursorTime)
                                       : FirstBarFrom(dailyShown.data(), shownCount, cursorTime);
        cursorBar = std::max(0, std::min(bar - firstVisible, windowCount - 1));
    }

    // At the first bar of a minute period, earlier days are fetched while allowed.
    if (minutePeriod && firstVisible == 0 && minuteCount > 0 && current && current->code[0] && pendingMinute_ == 0) {
        const int earliest = EarliestMinuteDay(*current);
        const int d = earliest > 0 ? getPreTradeDate(StockMarket(*current), earliest) : -1;
        if (d > 0 && d >= earliestAllowed) {
            int asked = WalkMinuteDays(*current, d);
            for (auto& [seq, ov] : overlays)
                if (!IsCurrent(ov.index.record) && EarliestMinuteDay(ov.index.record) > d)
                    asked += WalkMinuteDays(ov.index.record, d);
            if (asked > 0) return;
        }
    }
    PaintPanes(repaint);
}
