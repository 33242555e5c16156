// Overlay and drawings files of the minute chart.
#include "minutefiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "quorIni.h"
#include "quordatacache.h"
#include "quorbytes.h"
#include "quorpathcheck.h"

namespace minutechart {

namespace {

// Carries overlay keys and drawings between memory and INI files. Overlay calls turn a type into a
// section name through this table and then work on a fixed run of numbered keys. Drawings go into
// numbered graph sections, and callers supply the functions that convert between chart slots and
// dates. Writers collect every change in one list and hand it over in a single call. The table is
// indexed by the type itself, so the order of entries is fixed: types 17 to 28 have no section and
// the last name belongs to type 29.
const wchar_t* const kOverlaySections[kQuorMarketSlots] = {
    L"stock_min",    L"index_min",   L"etf_min",     L"bond_min",     L"zjfuture_min", L"sqfuture_min",
    L"dlfuture_min", L"zzfuture_min", L"syfuture_min", L"sgsp_min",   L"tgsp_min",     L"ggsp_min",
    L"bhsp_min",     L"pasp_min",    L"wxsp_min",    L"dfsp_min",     L"ymsp_min",     nullptr,
    nullptr,         nullptr,        nullptr,        nullptr,         nullptr,         nullptr,
    nullptr,         nullptr,        nullptr,        nullptr,         nullptr,         L"selfstock_min",
};

using quor::Widen;

std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        // One character outside ASCII voids the whole key rather than shortening it, so
        // ReadOverlayKeysIn drops the entry instead of returning a different code.
        if (*text > 0x7F) return {};   // keys are digits, "_" and codes of the code lists
        out += (char)*text;
    }
    return out;
}

// Keys of a drawing's three points, in point order.
const wchar_t* const kDateKeys[3] = {L"startDate", L"endDate", L"extDate"};
const wchar_t* const kTimeKeys[3] = {L"startTradeTime", L"endTradeTime", L"extTradeTime"};
const wchar_t* const kPriceKeys[3] = {L"startPrice", L"endPrice", L"extPrice"};

// Reader and writer both build section names here, with n counted from 1, so the two stay in step.
void GraphSection(int n, wchar_t* out, size_t size) { swprintf(out, size, L"graph_%d", n); }

// A price out of bounds turns into 0, which ReadDrawings takes as a point without a price.
int64_t ReadStoredPrice(const wchar_t* section, const wchar_t* key, const wchar_t* file) {
    const int64_t v = quorReadBigInt(section, key, 0, file);
    return v >= 0 && v <= kMaxStoredPrice ? v : 0;
}

}  // namespace

const wchar_t* OverlaySection(int type) { return type >= 0 && type < kQuorMarketSlots ? kOverlaySections[type] : nullptr; }

std::vector<std::string> ReadOverlayKeysIn(const wchar_t* section, const wchar_t* file) {
    std::vector<std::string> keys;
    // The section is null for a type that has none, so such a type reads as an empty list, and the
    // writer returns without touching the file.
    if (!section || !file || !*file) return keys;
    for (int k = 1; k <= kMaxOverlays; ++k) {
        // The longest key SplitOverlayKey accepts is 2 digits, the bar and 14 characters, 17 in
        // all, which fits here with its terminator.
        wchar_t name[16], value[21] = {};
        swprintf(name, 16, L"stock%d", k);
        quorReadString(section, name, L"", value, 21, file);
        std::string key = Narrow(value);
        // Gaps close up: with only stock1 and stock3 filled the result has two entries, so an
        // index in the list is not the key's number.
        if (!key.empty()) keys.push_back(key);
    }
    return keys;
}

void WriteOverlayKeysIn(const wchar_t* section, const std::vector<std::string>& keys, const wchar_t* file) {
    if (!section || !file || !*file) return;
    std::vector<quorIniChange> changes;
    // The loop covers every key and not just those given, so a shorter list overwrites older
    // entries with empty values. Keys beyond kMaxOverlays are not written.
    for (int k = 1; k <= kMaxOverlays; ++k) {
        wchar_t name[16];
        swprintf(name, 16, L"stock%d", k);
        changes.push_back({section, name, (size_t)k <= keys.size() ? Widen(keys[k - 1]) : std::wstring()});
    }
    quorWriteIniChanges(changes, file);
}

std::vector<std::string> ReadOverlayKeys(int type, const wchar_t* file) { return ReadOverlayKeysIn(OverlaySection(type), file); }

void WriteOverlayKeys(int type, const std::vector<std::string>& keys, const wchar_t* file) {
    WriteOverlayKeysIn(OverlaySection(type), keys, file);
}

bool SplitOverlayKey(const std::string& key, int* market, std::string* code) {
    const size_t bar = key.find('_');
    // At most two digits may precede the bar, which keeps m at 99 or less. "5_AB12" gives market 5
    // and code "AB12"; "_AB12" and "123_AB12" fail.
    if (bar == std::string::npos || bar == 0 || bar > 2) return false;
    int m = 0;
    for (size_t i = 0; i < bar; ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
        m = m * 10 + (key[i] - '0');
    }
    const std::string c = key.substr(bar + 1);
    // The outputs are assigned only after this last check, so a false return leaves the caller's
    // values as they were.
    if (m >= kQuorMarketSlots || c.empty() || c.size() > 14) return false;
    *market = m;
    *code = c;
    return true;
}

// ---- drawings -----------------------------------------------------------------------------------

std::wstring DrawingsFilePath(const tagStockBaseIndex& record, bool createFolder) {
    wchar_t code[16] = {};
    // The copy needs wcode to be no longer than the 16 characters of the buffer. The last one is
    // then forced to zero, so a completely filled field still ends.
    memcpy(code, record.wcode, sizeof record.wcode);
    code[15] = 0;
    // The code becomes part of a file name, so it is checked before a folder is made or a path is
    // built.
    if (!quorIsSafePathName(code) || !__main_home__[0]) return {};
    wchar_t path[MAX_PATH];
    if (createFolder) {
        swprintf(path, MAX_PATH, L"%ls%ls\\config\\paintConfig\\minute", __main_home__, __user_name__);
        quorCreateFolder(path);
    }
    // A negative result means the path did not fit. The empty string returned then makes
    // ReadDrawings give no drawings and WriteDrawings do nothing.
    const int n = swprintf(path, MAX_PATH, L"%ls%ls\\config\\paintConfig\\minute\\%d_%ls.conf", __main_home__,
                           __user_name__, StockMarket(record), code);
    return n > 0 ? std::wstring(path) : std::wstring();
}

int64_t StoredPrice(double price) {
    if (!(price == price)) return 0;   // NaN
    // 12.3456 becomes 12345.6 and is stored as 12345; -0.0019 becomes -1.
    const double v = std::trunc(price * 1000.0);
    // The range is tested while the value is still a double, because casting one that int64_t
    // cannot hold is undefined. Infinities end here too, but NaN would pass both comparisons,
    // hence the earlier test.
    if (v > (double)kMaxStoredPrice || v < -(double)kMaxStoredPrice) return 0;
    return (int64_t)v;
}

std::vector<MinuteDrawing> ReadDrawings(const std::wstring& file, const SlotOfTime& slotOf) {
    std::vector<MinuteDrawing> out;
    if (file.empty()) return out;
    const wchar_t* f = file.c_str();
    const long count = quorReadInt(L"Count", L"count", 0, 0, kMaxDrawings, f);
    for (int n = 1; n <= count; ++n) {
        wchar_t section[32];
        GraphSection(n, section, 32);
        MinuteDrawing d;
        d.period = (int32_t)quorReadInt(section, L"period", 0, 0, 1000000, f);
        d.colour = (COLORREF)quorReadInt(section, L"penColor", 0, 0, 1000000000, f);
        d.type = (int32_t)quorReadInt(section, L"dwType", 0, 0, 10000000, f);
        quorReadString(section, L"text", L"", d.text, 32, f);
        // Only the drawing tools' own types come back: any other number would reach the pane's
        // painter as a figure it does not know.
        if (d.type < 1 || d.type > 20) continue;
        bool keep = true;
        for (int p = 0; p < 3; ++p) {
            const long date = quorReadInt(section, kDateKeys[p], 0, 0, 20991231, f);
            const long seconds = quorReadInt(section, kTimeKeys[p], 0, 0, 1000000, f);
            const int64_t stored = ReadStoredPrice(section, kPriceKeys[p], f);
            const int slot = slotOf ? slotOf(date, seconds) : -1;
            // A point without a price may lack a slot, since not every figure need use all three;
            // it keeps position -1. A priced point without a slot drops the whole drawing. If
            // slotOf is empty, only drawings with no prices at all remain.
            if (slot < 0 && stored != 0) keep = false;
            d.position[p] = slot;
            d.price[p] = (double)stored / 1000.0;
        }
        if (keep) out.push_back(d);
    }
    return out;
}

void WriteDrawings(const std::wstring& file, const std::vector<MinuteDrawing>& drawings, const TimeOfSlot& timeOf) {
    if (file.empty()) return;
    const wchar_t* f = file.c_str();
    // The keys of the drawings stored before go, so that a shorter list leaves no stale graph
    // behind; their removal and the new keys reach the file in one replacement, so a kill leaves
    // the old drawings or the new ones.
    std::vector<quorIniChange> changes;
    // The old count has to be read before the write below replaces it, as it tells which graph
    // sections to clear. With 3 stored and 1 new, graph_2 and graph_3 get removals only.
    const long stored = quorReadInt(L"Count", L"count", 0, 0, kMaxDrawings, f);
    for (int n = 1; n <= stored; ++n) {
        wchar_t section[32];
        GraphSection(n, section, 32);
        static const wchar_t* const kKeys[] = {L"penColor", L"dwType", L"text"};
        for (const wchar_t* key : kKeys) changes.push_back({section, key, L"", true});
        for (int p = 0; p < 3; ++p) {
            changes.push_back({section, kDateKeys[p], L"", true});
            changes.push_back({section, kTimeKeys[p], L"", true});
            changes.push_back({section, kPriceKeys[p], L"", true});
        }
    }
    // Drawings past the limit are left out from the end, and the stored count matches what is
    // written.
    const int count = (int)std::min<size_t>(drawings.size(), kMaxDrawings);
    changes.push_back({L"Count", L"count", std::to_wstring(count)});
    for (int n = 1; n <= count; ++n) {
        const MinuteDrawing& d = drawings[(size_t)n - 1];
        wchar_t section[32], text[33] = {};
        GraphSection(n, section, 32);
        changes.push_back({section, L"penColor", std::to_wstring((long)d.colour)});
        changes.push_back({section, L"dwType", std::to_wstring(d.type)});
        // At most 32 characters go into a zeroed buffer of 33, so the text ends properly even when
        // d.text is full.
        wcsncpy(text, d.text, 32);
        changes.push_back({section, L"text", text});
        for (int p = 0; p < 3; ++p) {
            // Without a timeOf function the points are written with date and time 0.
            long date = 0, seconds = 0;
            if (timeOf) timeOf((int)d.position[p], &date, &seconds);
            changes.push_back({section, kDateKeys[p], std::to_wstring(date)});
            changes.push_back({section, kTimeKeys[p], std::to_wstring(seconds)});
            changes.push_back({section, kPriceKeys[p], std::to_wstring((long long)StoredPrice(d.price[p]))});
        }
    }
    quorWriteIniChanges(changes, f);
}

}  // namespace minutechart
