// Overlay and drawings files of the history chart.
#include "historyfiles.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "minutefiles.h"
#include "quorIni.h"
#include "quordatacache.h"
#include "quorbytes.h"
#include "quorpathcheck.h"

namespace historychart {

namespace {

const wchar_t* const kSections[kQuorMarketSlots] = {
    L"stock_his",    L"index_his",    L"etf_his",      L"bond_his",  L"zjfuture_his", L"sqfuture_his",
    L"dlfuture_his", L"zzfuture_his", L"syfuture_his", L"sgsp_his",  L"tgsp_his",     L"ggsp_his",
    L"bhsp_his",     L"pasp_his",     L"wxsp_his",     L"dfsp_his",  L"ymsp_his",     nullptr,
    nullptr,         nullptr,         nullptr,         nullptr,      nullptr,         nullptr,
    nullptr,         nullptr,         nullptr,         nullptr,      nullptr,         L"selfstock_his",
};

constexpr COLORREF kOverlayColours[5] = {0x57CDCF, 0x65AC6B, 0xD7A25A, 0xD75AA2, 0xB454C9};

using quor::Widen;

const wchar_t* const kDateKeys[3] = {L"startDate", L"endDate", L"extDate"};
const wchar_t* const kTimeKeys[3] = {L"startTradeTime", L"endTradeTime", L"extTradeTime"};
const wchar_t* const kPriceKeys[3] = {L"startPrice", L"endPrice", L"extPrice"};
const long kTimeMax[3] = {1000000, 1000000, 20991231};

void GraphSection(int n, wchar_t* out, size_t size) { swprintf(out, size, L"graph_%d", n); }

}  // namespace

const wchar_t* HisOverlaySection(int category) {
    return category >= 0 && category < kQuorMarketSlots ? kSections[category] : nullptr;
}

std::vector<std::string> ReadHisOverlayKeys(int category, const wchar_t* file) {
    return minutechart::ReadOverlayKeysIn(HisOverlaySection(category), file);
}

void WriteHisOverlayKeys(int category, const std::vector<std::string>& keys, const wchar_t* file) {
    minutechart::WriteOverlayKeysIn(HisOverlaySection(category), keys, file);
}

COLORREF OverlayColour(int k) { return kOverlayColours[k >= 0 && k < 5 ? k : 0]; }

std::wstring HisDrawingsPath(const tagStockBaseIndex& record, bool createFolder) {
    const std::string code(record.code, strnlen(record.code, sizeof record.code));
    if (code.empty() || !quorIsSafePathName(code.c_str()) || !__main_home__[0]) return {};
    wchar_t path[MAX_PATH];
    if (createFolder) {
        swprintf(path, MAX_PATH, L"%ls%ls\\config\\paintConfig\\history\\", __main_home__, __user_name__);
        if (!FolderExist(path)) quorCreateFolder(path);
    }
    const int n = swprintf(path, MAX_PATH, L"%ls%ls\\config\\paintConfig\\history\\%d_%ls.conf", __main_home__,
                           __user_name__, StockMarket(record), Widen(code).c_str());
    return n > 0 ? std::wstring(path) : std::wstring();
}

long StoredHisPrice(double price) {
    if (!(price == price)) return 0;   // NaN
    // To the nearest thousandth: 12345.678 is 12345677.99999... thousandths in binary, which a
    // cut toward zero (and the 32-bit build's wider intermediates) would store one short.
    const double v = std::round(price * 1000.0);
    if (v >= (double)LONG_MAX) return LONG_MAX;
    if (v <= (double)LONG_MIN) return LONG_MIN;
    return (long)v;
}

std::vector<HistoryDrawing> ReadHisDrawings(const std::wstring& file, const PositionOf& positionOf, int barCount) {
    std::vector<HistoryDrawing> out;
    if (file.empty()) return out;
    const wchar_t* f = file.c_str();
    const long count = quorReadInt(L"Count", L"count", 0, 0, kMaxDrawings, f);
    for (int n = 1; n <= count; ++n) {
        wchar_t section[32];
        GraphSection(n, section, 32);
        HistoryDrawing d;
        d.colour = (COLORREF)quorReadInt(section, L"penColor", 0, 0, 1000000000, f);
        d.type = (int32_t)quorReadInt(section, L"dwType", 0, 0, 10000000, f);
        d.period = (int32_t)quorReadInt(section, L"period", 0, 0, 1000000, f);
        quorReadString(section, L"text", L"", d.text, 32, f);
        for (int p = 0; p < 3; ++p) {
            const long date = quorReadInt(section, kDateKeys[p], 0, 0, 20991231, f);
            const long time = quorReadInt(section, kTimeKeys[p], 0, 0, kTimeMax[p], f);
            // Prices keep every positive 32-bit count of thousandths: a price of 10,000 and more
            // (copper, an index) is stored as 10,000,000 and more. A negative one reads as 0.
            const long stored = quorReadInt(section, kPriceKeys[p], 0, 0, LONG_MAX, f);
            int at = positionOf ? positionOf(date, time, d.period) : -1;
            if (at < 0) at = p == 1 ? std::max(0, barCount - 1) : 0;
            d.position[p] = at;
            d.price[p] = (double)stored / 1000.0;
        }
        out.push_back(d);
    }
    return out;
}

namespace {

// Removals of every key of the stored drawings (the count stays).
void AddRemovals(const wchar_t* file, std::vector<quorIniChange>& changes) {
    const long stored = quorReadInt(L"Count", L"count", 0, 0, kMaxDrawings, file);
    for (int n = 1; n <= stored; ++n) {
        wchar_t section[32];
        GraphSection(n, section, 32);
        static const wchar_t* const kKeys[] = {L"penColor", L"dwType", L"period", L"text"};
        for (const wchar_t* key : kKeys) changes.push_back({section, key, L"", true});
        for (int p = 0; p < 3; ++p) {
            changes.push_back({section, kDateKeys[p], L"", true});
            changes.push_back({section, kTimeKeys[p], L"", true});
            changes.push_back({section, kPriceKeys[p], L"", true});
        }
    }
}

quorIniChange Number(const wchar_t* section, const wchar_t* key, long value) {
    return {section, key, std::to_wstring(value)};
}

}  // namespace

void DeleteHisDrawings(const std::wstring& file) {
    if (file.empty()) return;
    std::vector<quorIniChange> changes;
    AddRemovals(file.c_str(), changes);
    quorWriteIniChanges(changes, file.c_str());
}

void WriteHisDrawings(const std::wstring& file, const std::vector<HistoryDrawing>& drawings,
                      const DateTimeOf& dateTimeOf) {
    if (file.empty()) return;
    // The old keys' removal and the new keys go to the file in one replacement: a kill leaves the
    // old drawings or the new ones.
    std::vector<quorIniChange> changes;
    AddRemovals(file.c_str(), changes);
    const int count = (int)std::min<size_t>(drawings.size(), kMaxDrawings);
    changes.push_back(Number(L"Count", L"count", count));
    for (int n = 1; n <= count; ++n) {
        const HistoryDrawing& d = drawings[(size_t)n - 1];
        wchar_t section[32], text[33] = {};
        GraphSection(n, section, 32);
        changes.push_back(Number(section, L"penColor", (long)d.colour));
        changes.push_back(Number(section, L"dwType", d.type));
        changes.push_back(Number(section, L"period", d.period));
        for (int p = 0; p < 3; ++p) {
            long date = 0, time = -1;
            if (dateTimeOf) dateTimeOf(&date, &time, (long)d.position[p], d.period);
            changes.push_back(Number(section, kDateKeys[p], date));
            changes.push_back(Number(section, kTimeKeys[p], time));
            changes.push_back(Number(section, kPriceKeys[p], StoredHisPrice(d.price[p])));
        }
        wcsncpy(text, d.text, 32);
        changes.push_back({section, L"text", text});
    }
    quorWriteIniChanges(changes, file.c_str());
}

}  // namespace historychart
