// Seeds of the wb_* targets: the chart answers built as quotesim builds them, with the codec's
// writers, each after the one byte (instrument type or record description) the target takes
// first. Usage: seeds_quorwindowbase <folder>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzsupport.h"
#include "quorzipunit.h"

namespace {

using fuzzsupport::Put;
using fuzzsupport::Snapshot;

std::string g_root;

// The target's leading byte, then the answer.
void Save(const char* target, int n, char first, const std::string& bytes) {
    fuzzsupport::SaveSeed(g_root, target, n, std::string(1, first) + bytes);
}

tagMinuteDataBase Bar(int slot) {
    tagMinuteDataBase bar;
    memset(&bar, 0, sizeof bar);
    bar.time = 342000 + 600 * slot - 1;
    bar.refPrice = 10000;
    bar.open = 10000 + slot;
    bar.high = 10010 + slot;
    bar.low = 9990;
    bar.close = 10005 + slot;
    bar.averagePrice = 100030;
    bar.volume = 1000 + slot;
    bar.amount = 10000000LL + slot;
    bar.tradeDate = 20240614;
    return bar;
}

// Minute items from `from` on, as quotesim's PackDay packs a day.
std::string MinuteItems(int market, int type, int from, int count) {
    std::string packed;
    unsigned char item[1024];
    for (int slot = from; slot < from + count; ++slot) {
        const tagMinuteDataBase bar = Bar(slot);
        const int32_t n = zip_minutedata_bounded(market, type, 7, &bar, slot, item, sizeof item);
        if (n > 0) packed.append(reinterpret_cast<const char*>(item), (size_t)n);
    }
    return packed;
}

// The minute-data answer (0x20007): market, code, date, from minute, forming flag, length, items.
std::string MinuteAnswer(int market, const char* code, int type, int from, int count, bool forming) {
    std::string reply(34, '\0');
    reply[0] = (char)market;
    memcpy(&reply[1], code, strlen(code));
    Put(reply, 16, (int32_t)20240614);
    const std::string packed = MinuteItems(market, type, from, count);
    Put(reply, 20, (int32_t)from);
    reply[28] = forming ? 1 : 0;
    Put(reply, 30, (uint32_t)packed.size());
    return reply + packed;
}

// The minute-period answer (0x20030): the same head with the record count at +30.
std::string PeriodAnswer(int market, const char* code, int type, int from, int count) {
    std::string reply(34, '\0');
    reply[0] = (char)market;
    memcpy(&reply[1], code, strlen(code));
    Put(reply, 16, (int32_t)20240613);
    Put(reply, 20, (int32_t)from);
    Put(reply, 30, (int32_t)count);
    return reply + MinuteItems(market, type, from, count);
}

// The daily-history answer (0x20021): the request's 27 bytes, more flag, count, 1, packed bars.
std::string HistoryAnswer(int market, const char* code, int type, int count, bool more) {
    std::string reply(36, '\0');
    Put(reply, 0, (int32_t)market);
    memcpy(&reply[4], code, strlen(code));
    Put(reply, 19, (int32_t)20230101);
    reply[27] = more ? 1 : 0;
    const std::vector<tagHistoryData> bars = fuzzsupport::DailyBars(count);
    std::string packed((size_t)count * 2 * sizeof(tagHistoryData) + 16, '\0');
    const int32_t used = count ? zip_hisdata_bounded(type, bars.data(), count,
                                                     reinterpret_cast<unsigned char*>(&packed[0]), packed.size())
                               : 0;
    packed.resize(used > 0 ? (size_t)used : 0);
    Put(reply, 28, (int32_t)(packed.empty() ? 0 : count));
    Put(reply, 32, (uint32_t)1);
    return reply + packed;
}

// One chunk of quotesim's MarketSerialReplies: the request head, the base snapshot, no trailers,
// the more flag, the length and the increments from the base on.
std::string SerialChunk(int market, const char* code, int updates, bool more, bool trailers) {
    std::string reply(224, '\0');
    reply[0] = (char)market;
    memcpy(&reply[1], code, strlen(code));
    Put(reply, 16, (int32_t)1);
    const tagMARKETDATABase base = Snapshot(market, 0);
    reply.append(reinterpret_cast<const char*>(&base), sizeof base);
    reply += trailers ? '\1' : '\0';
    reply += more ? '\1' : '\0';
    std::string data;
    unsigned char item[1024];
    tagMARKETDATABase before = base;
    for (int k = 1; k <= updates; ++k) {
        const tagMARKETDATABase after = Snapshot(market, k);
        const int32_t n = market <= 1   ? zip_snapshot_incre_bounded(9, &before, &after, item, sizeof item)
                          : market <= 6 ? zip_future_incre_bounded(9, &before, &after, item, sizeof item)
                                        : zip_commodity_incre_bounded(9, &before, &after, item, sizeof item);
        if (n > 0) data.append(reinterpret_cast<const char*>(item), (size_t)n);
        if (trailers) data.append(4, '\0');
        before = after;
    }
    std::string length;
    Put(length, 0, (uint32_t)data.size());
    return reply + length + data;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    g_root = argv[1];

    Save("wb_minute_answer", 0, 0, MinuteAnswer(0, "600000", 0, 0, 5, true));
    Save("wb_minute_answer", 1, 3, MinuteAnswer(1, "399001", 3, 200, 4, false));
    Save("wb_minute_answer", 2, 5, MinuteAnswer(4, "IF2406", 5, 1436, 4, true));
    Save("wb_minute_answer", 3, 10, MinuteAnswer(8, "AUTD", 10, 0, 3, false));
    Save("wb_minute_answer", 4, 0, MinuteAnswer(0, "600000", 0, 0, 0, false));

    Save("wb_period_answer", 0, 0, PeriodAnswer(0, "600000", 0, 0, 5));
    Save("wb_period_answer", 1, 5, PeriodAnswer(3, "IF2406", 5, 100, 3));
    Save("wb_period_answer", 2, 10, PeriodAnswer(8, "AUTD", 10, 1438, 2));

    Save("wb_history_answer", 0, 0, HistoryAnswer(0, "600000", 0, 5, false));
    Save("wb_history_answer", 1, 1, HistoryAnswer(1, "159915", 1, 3, true));
    Save("wb_history_answer", 2, 5, HistoryAnswer(4, "IF2406", 5, 4, false));
    Save("wb_history_answer", 3, 0, HistoryAnswer(0, "600000", 0, 0, false));
    // The store's daily-history reply (0x20036) has the same layout.
    Save("qdc_daily_reply", 0, 0, HistoryAnswer(0, "600000", 0, 5, false));
    Save("qdc_daily_reply", 1, 5, HistoryAnswer(4, "IF2406", 5, 3, true));
    Save("qdc_daily_reply", 2, 1, HistoryAnswer(1, "159915", 1, 0, false));

    Save("wb_serial_chunk", 0, 0x20, SerialChunk(0, "600000", 4, false, false));
    Save("wb_serial_chunk", 1, 0x25, SerialChunk(4, "IF2406", 3, true, true));
    Save("wb_serial_chunk", 2, 0x27, SerialChunk(8, "AUTD", 3, false, false));
    return 0;
}
