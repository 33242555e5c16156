// Overlay and drawings files of the history chart.
#include "historyfiles.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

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

// Writes and removals of drawings files by this process (any chart, any thread).
std::atomic<long> g_drawingsFileChanges{0};

int64_t StoredPrice(double price) { return StoredHisPrice(price); }

// The history chart's drawings: prices rounded and held within 32 bits, every type, the period
// after the type, the text after the points, and a date allowed as the third point's time.
constexpr chartdata::DrawingsRules kDrawingsRules = [] {
    chartdata::DrawingsRules r;
    r.storedPrice = StoredPrice;
    r.maxStoredPrice = LONG_MAX;
    r.periodKey = true;
    r.textLast = true;
    r.extTimeMax = 20991231;
    return r;
}();

}  // namespace

const wchar_t* HisOverlaySection(int category) {
    return category >= 0 && category < kQuorMarketSlots ? kSections[category] : nullptr;
}

std::vector<std::string> ReadHisOverlayKeys(int category, const wchar_t* file) {
    return chartdata::ReadOverlayKeysIn(HisOverlaySection(category), file);
}

void WriteHisOverlayKeys(int category, const std::vector<std::string>& keys, const wchar_t* file) {
    chartdata::WriteOverlayKeysIn(HisOverlaySection(category), keys, file);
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
    return PlaceHisDrawings(ReadStoredHisDrawings(file), positionOf, barCount);
}

StoredHisDrawings ReadStoredHisDrawings(const std::wstring& file) {
    StoredHisDrawings out;
    // Most instruments have no drawings: one look for the file costs far less than the profile
    // read that would find it missing.
    if (file.empty() || ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return out;
    // The reader asks for every point of a drawing it keeps, first to third, before the next
    // drawing; none is refused here, so the points line up with the drawings returned.
    auto keep = [&](int point, const chartdata::StoredPoint& stored, long, int* position) {
        if (point == 0) out.points.emplace_back();
        if (!out.points.empty() && point >= 0 && point < 3) out.points.back()[(size_t)point] = stored;
        *position = -1;
        return true;
    };
    out.drawings = chartdata::ReadDrawingsFile(file, kDrawingsRules, keep);
    // Points that did not line up would put drawings in wrong places: none rather than those.
    if (out.points.size() != out.drawings.size()) out = StoredHisDrawings();
    return out;
}

std::vector<HistoryDrawing> PlaceHisDrawings(const StoredHisDrawings& stored, const PositionOf& positionOf,
                                             int barCount) {
    std::vector<HistoryDrawing> out;
    const size_t n = std::min(stored.drawings.size(), stored.points.size());
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        HistoryDrawing d = stored.drawings[k];
        // A point whose bar is not shown stays visible: the second at the last bar, the others at bar 0.
        for (int p = 0; p < 3; ++p) {
            const chartdata::StoredPoint& point = stored.points[k][(size_t)p];
            const int at = positionOf ? positionOf(point.date, point.time, d.period) : -1;
            d.position[p] = at >= 0 ? at : p == 1 ? std::max(0, barCount - 1) : 0;
        }
        out.push_back(d);
    }
    return out;
}

long HisDrawingsFileChanges() { return g_drawingsFileChanges.load(); }

void DeleteHisDrawings(const std::wstring& file) {
    chartdata::RemoveDrawings(file, kDrawingsRules);
    ++g_drawingsFileChanges;
}

void WriteHisDrawings(const std::wstring& file, const std::vector<HistoryDrawing>& drawings,
                      const DateTimeOf& dateTimeOf) {
    chartdata::WriteDrawingsFile(file, drawings, kDrawingsRules, [&](long position, long period) {
        chartdata::PointTime at{0, -1};
        if (dateTimeOf) dateTimeOf(&at.date, &at.time, position, period);
        return at;
    });
    ++g_drawingsFileChanges;
}

}  // namespace historychart
