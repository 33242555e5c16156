// corvaneMinuteChart, data side: loading days from files or the server, answers, live ticks,
// chunked tick history, and the shown series built from the stored days.
#include "quorsocketcomm.h"   // WinSock before <windows.h>

#include <algorithm>
#include <cstring>

#include "corvaneMinuteChart.h"
#include "quorcharttitle.h"
#include "quorcommands.h"
#include "quordatacache.h"
#include "quormathbase.h"
#include "quormemoryfactory.h"
#include "quormessages.h"

using namespace minutechart;

namespace {

// Ticks held for an instrument whose day has not arrived yet. A day of a busy instrument has a
// few thousand; past this the oldest go (the merge works on cumulative volume, so a lost middle
// tick costs no volume).
constexpr size_t kMaxPendingTicks = 20000;

bool SameRecord(const tagStockBaseIndex& a, const tagStockBaseIndex& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// ---- small helpers ---------------------------------------------------------------------------------

long corvaneMinuteChart::LastTradeDate(int forMarket) const {
    return _dataQuote ? (long)_dataQuote->GetLastTradeDate(forMarket) : 0;
}

bool corvaneMinuteChart::IsCurrent(const tagStockBaseIndex& record) const {
    return current && SameRecord(record, *current);
}

bool corvaneMinuteChart::IsOverlaid(const std::string& key) const {
    for (const OverlayEntry& e : overlays)
        if (key == e.key) return true;
    return false;
}

bool corvaneMinuteChart::IsSelfReciveData(const std::string& key) const {
    if (current && current->code[0] && _stricmp(key.c_str(), InstrumentKey(*current).c_str()) == 0) return true;
    return IsOverlaid(key);
}

int corvaneMinuteChart::receivedFlag(const std::string& key) const {
    auto it = received_.find(key);
    return it == received_.end() ? 0 : it->second;
}

size_t corvaneMinuteChart::pendingTicks(const std::string& key) const {
    auto it = pending_.find(key);
    return it == pending_.end() ? 0 : it->second.size();
}

MinuteBlock& corvaneMinuteChart::DayBuffer(const std::string& key, long date) {
    shownStale_ = true;
    MinuteBlock& day = days_[key][date];
    if (day.empty()) day = MinuteBlock(kDayBytes);
    return day;
}

void corvaneMinuteChart::ExtendDays(const tagStockBaseIndex& record, long date) {
    if (date <= 0 || date >= firstShownDate || !IsCurrent(record) || daysShown >= kMaxDays) return;
    firstShownDate = (int)date;
    daysShown += 1;
    OnEnvReset();
}

void corvaneMinuteChart::SendMinuteRequest(const tagStockBaseIndex& record, long date, int held, bool incremental) {
    uint8_t request[kMinuteRequestBytes];
    BuildMinuteRequest(record, date, held, incremental, request);
    outstanding += 1;
    beginStatisticCommandRuntime(hwnd, cmd_minutedata);
    if (!quorSocketRequest(hwnd, cmd_minutedata, request, kMinuteRequestBytes, 0)) {
        // Nothing was queued: no answer will come to count down.
        outstanding -= 1;
        return;
    }
    requestedAt_ = ::GetTickCount();
    requestedLogins_ = quorSocketRelogins();
}

void corvaneMinuteChart::RequestShownDays(const tagStockBaseIndex& record, bool onlyMissing) {
    const int recordMarket = StockMarket(record);
    const std::string key = InstrumentKey(record);
    const long last = LastTradeDate(recordMarket);
    long d = last;
    for (int k = 0; k < daysShown; ++k) {
        const auto stored = days_.find(key);
        const bool held = d == last ? receivedFlag(key) != 0 : stored != days_.end() && stored->second.count(d) != 0;
        if (!onlyMissing || !held) GetMinuteData(&record, d);
        long previous = d;
        if (!_dataQuote) break;
        _dataQuote->GetPreTradeDate(recordMarket, d, previous, 1);
        if (previous == d) break;   // the calendar has no earlier day
        d = previous;
    }
}

void corvaneMinuteChart::AskAgainIfLost() {
    if (outstanding <= 0 || !current || !current->code[0]) return;
    if (quorSocketRelogins() == requestedLogins_ && ::GetTickCount() - requestedAt_ < answerTimeoutMs) return;
    // The answers still due will not come (a late one finds the count at 0 and is still used).
    outstanding = 0;
    if (InDialog() && linkedDate != 0 && linkedDate != LastTradeDate(market)) {
        // The dialog shows one past day of one instrument.
        const auto stored = days_.find(InstrumentKey(*current));
        if (stored == days_.end() || !stored->second.count(linkedDate)) GetMinuteData(current, linkedDate);
        if (outstanding == 0) RefreshChartView(1);
        return;
    }
    RequestShownDays(*current, true);
    for (const OverlayEntry& e : overlays)
        if (!IsCurrent(e.record)) RequestShownDays(e.record, true);
    if (outstanding == 0) RefreshChartView(1);
}

// ---- loading ---------------------------------------------------------------------------------------

int corvaneMinuteChart::GetMinuteData(const tagStockBaseIndex* record, long date) {
    if (!record) return -1;
    const int recordMarket = StockMarket(*record);
    const int minutes = MinutesPerDay(recordMarket);
    if (minutes <= 0 || !_dataQuote) return 0;   // a market without a day length is not loaded
    const std::string key = InstrumentKey(*record);
    // Each instrument's "today" is its own market's last trade date: an overlay of a market that
    // trades at night may already be a day ahead of the current instrument.
    const long last = LastTradeDate(recordMarket);
    auto stored = days_.find(key);
    if (date != last && stored != days_.end() && stored->second.count(date)) {
        ExtendDays(*record, date);
        return 0;
    }
    const std::wstring path = MinuteFilePath(*record, date, last, date != last);
    int held = 0;
    if (!path.empty()) {
        MinuteBlock fresh(kDayBytes);
        if (!fresh.empty()) {
            held = ReadMinuteFile(path, fresh.records());
            if (held > 0) {
                shownStale_ = true;
                MinuteBlock& day = days_[key][date];
                if (day.empty()) {
                    day = std::move(fresh);
                } else {
                    memcpy(day.data(), fresh.data(), kDayBytes);
                }
                // A whole day asks for nothing more; a part of one waits for its answer, so that
                // a fresher today in the store is not cut back meanwhile.
                if (date == last && held >= minutes) PutTodayInStore(*record, day.records());
            }
        }
    }
    if (held < minutes && date == last) {
        received_[key] = 0;
        SendMinuteRequest(*record, date, held, true);
    } else if (held > 0) {
        received_[key] = 1;
        ExtendDays(*record, date);
    } else {
        SendMinuteRequest(*record, date, 0, false);
    }
    if (IsCurrent(*record) && outstanding == 0) RefreshChartView(1);
    return 0;
}

int corvaneMinuteChart::GetNumByMinData(const tagStockBaseIndex* record) {
    if (!record) return 0;
    const int recordMarket = StockMarket(*record);
    auto stored = days_.find(InstrumentKey(*record));
    if (stored == days_.end()) return 0;
    auto day = stored->second.find(LastTradeDate(recordMarket));
    if (day == stored->second.end() || day->second.empty()) return 0;
    return FilledSlots(day->second.records(), MinutesPerDay(recordMarket));
}

void corvaneMinuteChart::onRevMinuteData(char* block) {
    MinuteAnswer answer;
    const size_t size = block ? (size_t)quor_memory_size(block) : 0;
    tagStockBaseIndex record{};
    if (!ParseMinuteAnswer(block, size, &answer) || !_dataQuote ||
        _dataQuote->GetIndexAnsi(answer.market, answer.code, record) != 1 ||
        !IsSelfReciveData(InstrumentKey(record))) {
        quor_memory_release(block);
        return;
    }
    const std::string key = InstrumentKey(record);
    // A late answer of an instrument shown before the last change finds the count at 0 already.
    if (outstanding > 0) outstanding -= 1;
    const long last = LastTradeDate(answer.market);
    if (answer.date == 0 || answer.date == last) received_[key] = 1;
    const long date = answer.date ? answer.date : last;
    ExtendDays(record, date);
    const int from = answer.fromMinute;
    int decoded = 0;
    if (answer.length > 0 && !scratch_.empty()) {
        scratch_.Zero();
        int mismatches = 0;
        decoded = DecodeMinuteRecords(answer.market, StockType(record), (int32_t)date, answer, scratch_.records(),
                                      &mismatches);
        if (mismatches > 0)
            write_log(L"unzip_minutedata->fromMin!=minIndex error,%d-%d", answer.market, (int)record.listPos);
        // The forming minute stays in memory only: the next load asks for it again.
        const int complete = std::max(0, decoded - (answer.forming ? 1 : 0));
        if (decoded > 0 &&
            WriteMinuteFile(MinuteFilePath(record, date, last, true), scratch_.records(), from, complete))
            endStatisticCommandRuntime(hwnd, cmd_minutedata);
        MinuteBlock& day = DayBuffer(key, date);
        if (!day.empty()) {
            memset(day.records() + from, 0, (size_t)(kDaySlots - from) * sizeof(tagMinuteDataBase));
            memcpy(day.records() + from, scratch_.records() + from, (size_t)decoded * sizeof(tagMinuteDataBase));
            if (date == last) PutTodayInStore(record, day.records());
        }
    }
    // An answer without records (or with unusable ones) still leaves a day, empty or as held.
    if (decoded == 0) DayBuffer(key, date);
    if (outstanding == 0) RefreshChartView(1);
    quor_memory_release(block);
}

// ---- subscriptions and release --------------------------------------------------------------------

int corvaneMinuteChart::QuerySubscribeHQTick(const tagStockBaseIndex* record, int action) {
    if (!record) return -1;
    tagSubscribeItem item{};
    item.market = (uint8_t)StockMarket(*record);
    item.action = (uint8_t)action;
    const std::string code = RecordCode(*record);
    memcpy(item.code, code.data(), std::min<size_t>(code.size(), 14));
    item.custom = record->customFlag;
    item.kind = 1;
    item.owner = HwndToWire(hwnd);
    quor_subscribeHQTick(item);
    return 1;
}

bool corvaneMinuteChart::CancelAllSubscribe() {
    if (current && current->code[0]) QuerySubscribeHQTick(current, 0);
    for (const OverlayEntry& e : overlays) QuerySubscribeHQTick(&e.record, 0);
    return true;
}

int corvaneMinuteChart::ReleaseMinData(const tagStockBaseIndex* record) {
    if (!record) return 0;
    const std::string key = InstrumentKey(*record);
    shownStale_ = true;
    days_.erase(key);
    shown_.erase(key);
    shownFill_.erase(key);
    shownTail_.erase(key);
    received_.erase(key);
    return 0;
}

int corvaneMinuteChart::ReleaseAllMinData() {
    if (current) ReleaseMinData(current);
    for (const OverlayEntry& e : overlays) ReleaseMinData(&e.record);
    return 0;
}

void corvaneMinuteChart::ClearPending() { pending_.clear(); }

// ---- live ticks -------------------------------------------------------------------------------------

void corvaneMinuteChart::Merge(tagMinuteDataBase* day, const tagMARKETDATABase& snapshot,
                               const tagStockBaseIndex& record) {
    uint8_t sessionEnd = 0;
    merge_minute_data_from_market(1, true, day, &snapshot, &record, _dataQuote->GetMinuteTimeFrom(),
                                  _dataQuote->GetMinuteTimeTo(), &sessionEnd);
}

void corvaneMinuteChart::OnTick(LPARAM slot) {
    if (hidden) return;
    if (!::IsWindowVisible(hwnd)) {
        // What the block's earlier ticks changed is drawn before the instrument is left, as it
        // would have been tick by tick.
        DrawTicked();
        hidden = 1;
        OnLeaveCurrentWnd();
        return;
    }
    if (slot == 0 || !_dataQuote) return;
    tagItemIndex2 locator = 0;
    if (!_dataQuote->getMktItemPointerByIndex((unsigned long)slot, &locator)) return;
    tagStockBaseIndex record{};
    if (_dataQuote->GetStockByIndex(ItemIndex2Market(locator), ItemIndex2Position(locator), record) == -1) return;
    const std::string key = InstrumentKey(record);
    if (!IsSelfReciveData(key)) {
        QuerySubscribeHQTick(&record, 0);
        return;
    }
    const int recordMarket = StockMarket(record);
    AskAgainIfLost();
    std::list<tagMARKETDATABase>& pending = pending_[key];
    if (pending.empty() && receivedFlag(key) == 0) RequestShownDays(record, false);
    tagMARKETDATABase snapshot;
    // The ring slot may hold another instrument's tick by now: then there is nothing to merge.
    if (!_dataQuote->getMktSnapshotFromCache(locator, snapshot)) return;
    if (IsCurrent(record)) {
        if (InLiveBlock()) heldTitle_.Hold(record, snapshot);
        else PostTitle(record, &snapshot);
    }
    if (receivedFlag(key)) {
        // Today held already: the tick changes this instrument's series and no other's.
        const long today = LastTradeDate(recordMarket);
        auto stored = days_.find(key);
        MinuteBlock* found = nullptr;
        if (stored != days_.end()) {
            auto d = stored->second.find(today);
            if (d != stored->second.end() && !d->second.empty()) found = &d->second;
        }
        MinuteBlock& day = found ? *found : DayBuffer(key, today);
        if (day.empty()) return;
        for (const tagMARKETDATABase& held : pending) Merge(day.records(), held, record);
        pending.clear();
        Merge(day.records(), snapshot, record);
        PutTodayInStore(record, day.records());
        TickMerged(key);
    } else {
        if (pending.size() >= kMaxPendingTicks) pending.pop_front();
        pending.push_back(snapshot);
    }
}

void corvaneMinuteChart::TickMerged(const std::string& key) {
    if (std::find(undrawnTicks_.begin(), undrawnTicks_.end(), key) == undrawnTicks_.end()) undrawnTicks_.push_back(key);
    if (!InLiveBlock()) DrawTicked();
}

void corvaneMinuteChart::DrawTicked() {
    tagStockBaseIndex titled;
    tagMARKETDATABase titleSnapshot;
    if (heldTitle_.Take(&titled, &titleSnapshot) && IsCurrent(titled)) PostTitle(titled, &titleSnapshot);
    // Every instrument that ticked since the last draw is rebuilt from its today, and the panes
    // are painted once from the earliest bar any of them changed.
    std::vector<std::string> ticked;
    ticked.swap(undrawnTicks_);
    if (!ticked.empty()) Refresh(0, ticked.data(), ticked.size());
}

void corvaneMinuteChart::OnLiveBlockEnd() {
    // A block handed over inside another one (a message loop run by a handler) ends while the
    // outer one goes on: the outer one's end draws.
    if (!InLiveBlock()) DrawTicked();
}

void corvaneMinuteChart::PostTitle(const tagStockBaseIndex& record, const tagMARKETDATABase* snapshot) {
    heldTitle_.Drop();
    PostTitleRecord(titleBarWnd, record, snapshot, TitleValue::kLastPrice);
}

// ---- chunked tick history ------------------------------------------------------------------------

void corvaneMinuteChart::OnSerialChunk(char* block) {
    const size_t size = block ? (size_t)quor_memory_size(block) : 0;
    const SerialGatherer::Result result = serial_.Add(block, size);
    quor_memory_release(block);
    if (result != SerialGatherer::kComplete) return;
    const SerialChunk& head = serial_.first();
    tagStockBaseIndex record{};
    if (_dataQuote && _dataQuote->GetIndexAnsi(head.market, head.code, record) == 1 &&
        IsSelfReciveData(InstrumentKey(record))) {
        const long last = LastTradeDate(head.market);
        MinuteBlock& day = DayBuffer(InstrumentKey(record), last);
        if (!day.empty()) {
            tagMARKETDATABase snapshot = head.base;
            ReplaySerial(serial_.bytes(), serial_.fill(), head.trailers, (int32_t)last, record, &snapshot,
                         [&](const tagMARKETDATABase& s) { Merge(day.records(), s, record); });
            PutTodayInStore(record, day.records());
        }
    }
    serial_.Reset();
    RefreshChartView(1);
}

// ---- shown series -------------------------------------------------------------------------------

void corvaneMinuteChart::SourceToShowData(const std::string* ticked) { RebuildShown(ticked, ticked ? 1 : 0); }

void corvaneMinuteChart::RebuildShown(const std::string* ticked, size_t tickedCount) {
    // Ticks rebuild the series they changed, as long as nothing else changed since the last
    // whole rebuild: six series of ten days are most of a tick's work otherwise.
    const bool same = !shownStale_ && shownFirstDate_ == firstShownDate && shownDays_ == daysShown;
    if (ticked && tickedCount > 0 && same) {
        bool held = true;
        for (size_t k = 0; k < tickedCount && held; ++k) held = days_.count(ticked[k]) && shown_.count(ticked[k]);
        if (held) {
            for (size_t k = 0; k < tickedCount; ++k) {
                auto it = days_.find(ticked[k]);
                BuildShown(it->first, it->second, true);
            }
            return;
        }
    }
    for (auto& [key, days] : days_) BuildShown(key, days);
    shownBuilds_ += 1;
    shownStale_ = false;
    shownFirstDate_ = firstShownDate;
    shownDays_ = daysShown;
}

int corvaneMinuteChart::ShownSlots() const { return std::min(std::max(daysShown, 1) * kDaySlots, kShownSlots); }

void corvaneMinuteChart::BuildShown(const std::string& key, std::map<long, MinuteBlock>& days, bool lastDayOnly) {
    const int keyMarket = KeyMarket(key);
    MinuteBlock& shown = shown_[key];
    // Sized to the days shown: one day takes a tenth of what ten do.
    const int slots = ShownSlots();
    if (SlotsOf(shown) != slots) {
        shown = MinuteBlock((size_t)slots * sizeof(tagMinuteDataBase));   // zero-filled
        shownFill_[key] = 0;
        lastDayOnly = false;
    }
    if (shown.empty()) return;
    tagMinuteDataBase* out = shown.records();
    int filled = 0;
    const bool dropAuction = IsStockExchange(keyMarket) && daysShown > 1;
    ShownTail& tail = shownTail_[key];
    auto from = days.begin();
    if (lastDayOnly && !days.empty() && tail.date == days.rbegin()->first) {
        // The days before the last are as the last build left them.
        from = std::prev(days.end());
        filled = tail.start;
    } else {
        tail = ShownTail{};
        shownRewrites_ += 1;
    }
    for (auto d = from; d != days.end(); ++d) {
        const long date = d->first;
        const MinuteBlock& day = d->second;
        if (day.empty()) continue;
        const tagMinuteDataBase* in = day.records();
        if (in[0].tradeDate < firstShownDate) continue;
        tail = ShownTail{date, filled};
        const int32_t reference = in[0].refPrice;
        for (int i = 0; i < kDaySlots && in[i].tradeDate != 0 && filled < slots; ++i) {
            // Before 09:30 the stock exchanges only run their call auction.
            if (dropAuction && in[i].time <= 341999) continue;
            tagMinuteDataBase r = in[i];
            r.time /= 10;
            if (r.close == 0) {
                r.close = reference;
                r.averagePrice = reference * 10;
            }
            out[filled++] = r;
        }
    }
    // Only the slots filled last time can hold anything beyond this fill: a tick rebuilds
    // six series of 3.27 MB each, and zeroing them whole would be most of the work.
    int& before = shownFill_[key];
    if (before > filled) memset(out + filled, 0, (size_t)(before - filled) * sizeof(tagMinuteDataBase));
    before = filled;
}

int corvaneMinuteChart::getoffsetbyDateTime(long date, long seconds) const {
    if (!current) return -1;
    auto it = shown_.find(InstrumentKey(*current));
    if (it == shown_.end() || it->second.empty()) return -1;
    const tagMinuteDataBase* s = it->second.records();
    const int slots = SlotsOf(it->second);
    for (int i = 0; i < slots && s[i].tradeDate != 0; ++i)
        if (s[i].tradeDate == date && s[i].time == seconds) return i;
    return -1;
}

void corvaneMinuteChart::getDateTimebyoffset(long* date, long* seconds, int slot) const {
    *date = 0;
    *seconds = 0;
    if (!current || barCount <= 0) return;
    auto it = shown_.find(InstrumentKey(*current));
    if (it == shown_.end() || it->second.empty()) return;
    if (SlotsOf(it->second) <= 0) return;
    slot = std::max(0, std::min(slot, std::min(barCount, SlotsOf(it->second)) - 1));
    *date = it->second.records()[slot].tradeDate;
    *seconds = it->second.records()[slot].time;
}
