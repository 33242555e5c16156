// Overlay and drawings files of the charts.
#include "chartfiles.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "quorIni.h"
#include "quorbytes.h"
#include "quormarkets.h"

namespace chartdata {

namespace {

using quor::Widen;

// A single character above 0x7F empties the whole result instead of being dropped, so a damaged
// key cannot turn into a different valid one. ReadOverlayKeysIn then treats the empty text as no
// key.
std::string Narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        if (*text > 0x7F) return {};   // keys are digits, "_" and codes of the code lists
        out += (char)*text;
    }
    return out;
}

// Keys of a drawing's three points, in point order.
const wchar_t* const kDateKeys[3] = {L"startDate", L"endDate", L"extDate"};
// The three key tables are indexed with the same point number 0..2, so their order has to agree:
// index 2 is the "ext" point in each.
const wchar_t* const kTimeKeys[3] = {L"startTradeTime", L"endTradeTime", L"extTradeTime"};
const wchar_t* const kPriceKeys[3] = {L"startPrice", L"endPrice", L"extPrice"};

void GraphSection(int n, wchar_t* out, size_t size) { swprintf(out, size, L"graph_%d", n); }

// The range given here is what bounds the loops over stored drawings. A count outside
// 0..kMaxDrawings reads as 0, not as the nearest limit.
long StoredCount(const wchar_t* file) { return quorReadInt(L"Count", L"count", 0, 0, kMaxDrawings, file); }

// A price outside the rules' range becomes 0 and is not clamped. The narrow path leaves the check
// to quorReadInt, whose limit is a long, so a larger maxStoredPrice is first cut to LONG_MAX; the
// wide path checks the range itself.
int64_t ReadStoredPrice(const wchar_t* section, const wchar_t* key, const wchar_t* file, const DrawingsRules& rules) {
    if (!rules.widePrices)
        return quorReadInt(section, key, 0, 0, (long)std::min<int64_t>(rules.maxStoredPrice, LONG_MAX), file);
    const int64_t v = quorReadBigInt(section, key, 0, file);
    return v >= 0 && v <= rules.maxStoredPrice ? v : 0;
}

// Removals of every key of the stored drawings (the count stays).
void AddRemovals(const wchar_t* file, const DrawingsRules& rules, std::vector<quorIniChange>& changes) {
    // Takes the count that is in the file now, so the removals cover the old drawings and not the
    // list about to be written.
    const long stored = StoredCount(file);
    for (int n = 1; n <= stored; ++n) {
        wchar_t section[32];
        GraphSection(n, section, 32);
        changes.push_back({section, L"penColor", L"", true});
        changes.push_back({section, L"dwType", L"", true});
        // Without periodKey this chart does not write the key, so one found in the file is left
        // alone.
        if (rules.periodKey) changes.push_back({section, L"period", L"", true});
        changes.push_back({section, L"text", L"", true});
        for (int p = 0; p < 3; ++p) {
            changes.push_back({section, kDateKeys[p], L"", true});
            changes.push_back({section, kTimeKeys[p], L"", true});
            changes.push_back({section, kPriceKeys[p], L"", true});
        }
    }
}

}  // namespace

// Gaps are closed: with only stock1 and stock3 filled the result has two keys, and their slot
// numbers are lost. A missing section or file name gives an empty list.
std::vector<std::string> ReadOverlayKeysIn(const wchar_t* section, const wchar_t* file) {
    std::vector<std::string> keys;
    if (!section || !file || !*file) return keys;
    for (int k = 1; k <= kMaxOverlays; ++k) {
        // Room for 20 characters and the terminator, the size handed to the read below.
        wchar_t name[16], value[21] = {};
        swprintf(name, 16, L"stock%d", k);
        quorReadString(section, name, L"", value, 21, file);
        std::string key = Narrow(value);
        if (!key.empty()) keys.push_back(key);
    }
    return keys;
}

void WriteOverlayKeysIn(const wchar_t* section, const std::vector<std::string>& keys, const wchar_t* file) {
    if (!section || !file || !*file) return;
    std::vector<quorIniChange> changes;
    // All five slots are written each time. With two keys, stock3 to stock5 become empty, which
    // clears what a longer list left there; keys after the fifth are not stored.
    for (int k = 1; k <= kMaxOverlays; ++k) {
        wchar_t name[16];
        swprintf(name, 16, L"stock%d", k);
        changes.push_back({section, name, (size_t)k <= keys.size() ? Widen(keys[k - 1]) : std::wstring()});
    }
    quorWriteIniChanges(changes, file);
}

// The outputs are set only on success, so a caller keeps its old values when the key is refused.
// "7_AUT+D" gives market 7 and code "AUT+D"; a further "_" would belong to the code.
bool SplitOverlayKey(const std::string& key, int* market, std::string* code) {
    const size_t bar = key.find('_');
    // The bar must sit at index 1 or 2, so the market has one or two digits and the sum below
    // cannot exceed 99.
    if (bar == std::string::npos || bar == 0 || bar > 2) return false;
    int m = 0;
    for (size_t i = 0; i < bar; ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
        m = m * 10 + (key[i] - '0');
    }
    const std::string c = key.substr(bar + 1);
    if (m >= kQuorMarketSlots || c.empty() || c.size() > 14) return false;
    *market = m;
    *code = c;
    return true;
}

// The order in the file is kept, but drawings that are left out close up, so an index in the
// result need not match the section number n - 1.
std::vector<tagStoredDrawing> ReadDrawingsFile(const std::wstring& file, const DrawingsRules& rules,
                                               const PlacePoint& place) {
    std::vector<tagStoredDrawing> out;
    if (file.empty()) return out;
    const wchar_t* f = file.c_str();
    const long count = StoredCount(f);
    for (int n = 1; n <= count; ++n) {
        wchar_t section[32];
        GraphSection(n, section, 32);
        tagStoredDrawing d;
        d.colour = (COLORREF)quorReadInt(section, L"penColor", 0, 0, 1000000000, f);
        d.type = (int32_t)quorReadInt(section, L"dwType", 0, 0, 10000000, f);
        d.period = (int32_t)quorReadInt(section, L"period", 0, 0, 1000000, f);
        quorReadString(section, L"text", L"", d.text, 32, f);
        // A chart that keeps only its tools' own types would otherwise hand its painter a figure
        // it does not know.
        if (rules.toolTypesOnly && (d.type < 1 || d.type > 20)) continue;
        bool keep = true;
        // A refused point does not end the loop: place is still asked about the remaining points,
        // and the drawing is dropped only after all three.
        for (int p = 0; p < 3; ++p) {
            StoredPoint point;
            point.date = quorReadInt(section, kDateKeys[p], 0, 0, 20991231, f);
            point.time = quorReadInt(section, kTimeKeys[p], 0, 0, p == 2 ? rules.extTimeMax : 1000000, f);
            point.price = ReadStoredPrice(section, kPriceKeys[p], f, rules);
            // Stays -1 for each point when the caller passes no place function; the drawing is
            // then kept with unresolved positions.
            int position = -1;
            if (place && !place(p, point, d.period, &position)) keep = false;
            d.position[p] = position;
            // Back from thousandths: a stored 12345 becomes 12.345.
            d.price[p] = (double)point.price / 1000.0;
        }
        if (keep) out.push_back(d);
    }
    return out;
}

void WriteDrawingsFile(const std::wstring& file, const std::vector<tagStoredDrawing>& drawings,
                       const DrawingsRules& rules, const TimeOfPosition& timeOf) {
    if (file.empty()) return;
    const wchar_t* f = file.c_str();
    std::vector<quorIniChange> changes;
    // The removals go into the list ahead of the new values, because the same keys can appear in
    // both. With five stored drawings and two new ones, the keys of graph_1 to graph_5 are removed
    // and those of graph_1 and graph_2 are then set again.
    AddRemovals(f, rules, changes);
    // Must not exceed the limit StoredCount accepts: a written count of 101 would read back as 0
    // and hide every drawing.
    const int count = (int)std::min<size_t>(drawings.size(), kMaxDrawings);
    changes.push_back({L"Count", L"count", std::to_wstring(count)});
    for (int n = 1; n <= count; ++n) {
        const tagStoredDrawing& d = drawings[(size_t)n - 1];
        // One element more than the 32 characters copied, and zeroed, so the text is terminated
        // even when d.text fills its field completely.
        wchar_t section[32], text[33] = {};
        GraphSection(n, section, 32);
        wcsncpy(text, d.text, 32);
        changes.push_back({section, L"penColor", std::to_wstring((long)d.colour)});
        changes.push_back({section, L"dwType", std::to_wstring(d.type)});
        if (rules.periodKey) changes.push_back({section, L"period", std::to_wstring(d.period)});
        if (!rules.textLast) changes.push_back({section, L"text", text});
        for (int p = 0; p < 3; ++p) {
            // Positions are indexes into the series shown now, so the file stores the date and
            // time behind them instead. Without a timeOf function both are written as 0, and
            // without a storedPrice rule so is the price.
            const PointTime at = timeOf ? timeOf((long)d.position[p], d.period) : PointTime();
            const int64_t price = rules.storedPrice ? rules.storedPrice(d.price[p]) : 0;
            changes.push_back({section, kDateKeys[p], std::to_wstring(at.date)});
            changes.push_back({section, kTimeKeys[p], std::to_wstring(at.time)});
            changes.push_back({section, kPriceKeys[p], std::to_wstring((long long)price)});
        }
        if (rules.textLast) changes.push_back({section, L"text", text});
    }
    quorWriteIniChanges(changes, f);
}

void RemoveDrawings(const std::wstring& file, const DrawingsRules& rules) {
    if (file.empty()) return;
    std::vector<quorIniChange> changes;
    AddRemovals(file.c_str(), rules, changes);
    // The count goes too: left standing, a later read would find that many drawings with every
    // key gone and hand the chart blank figures of type 0, which its next save would keep.
    changes.push_back({L"Count", L"count", L"0"});
    // Removals and the zero count go out in one call, so the count is not changed separately from
    // the keys.
    quorWriteIniChanges(changes, file.c_str());
}

}  // namespace chartdata
