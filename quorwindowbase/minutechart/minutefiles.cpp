// Overlay and drawings files of the minute chart.
#include "minutefiles.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "quordatacache.h"
#include "quorpathcheck.h"

namespace minutechart {

namespace {

const wchar_t* const kOverlaySections[kQuorMarketSlots] = {
    L"stock_min",    L"index_min",   L"etf_min",     L"bond_min",     L"zjfuture_min", L"sqfuture_min",
    L"dlfuture_min", L"zzfuture_min", L"syfuture_min", L"sgsp_min",   L"tgsp_min",     L"ggsp_min",
    L"bhsp_min",     L"pasp_min",    L"wxsp_min",    L"dfsp_min",     L"ymsp_min",     nullptr,
    nullptr,         nullptr,        nullptr,        nullptr,         nullptr,         nullptr,
    nullptr,         nullptr,        nullptr,        nullptr,         nullptr,         L"selfstock_min",
};

// The minute chart's drawings: prices cut toward zero and kept wide, only the drawing tools' own
// types, no period, the text before the points.
constexpr chartdata::DrawingsRules kDrawingsRules = [] {
    chartdata::DrawingsRules r;
    r.storedPrice = StoredPrice;
    r.maxStoredPrice = kMaxStoredPrice;
    r.widePrices = true;
    r.toolTypesOnly = true;
    return r;
}();

}  // namespace

const wchar_t* OverlaySection(int type) { return type >= 0 && type < kQuorMarketSlots ? kOverlaySections[type] : nullptr; }

std::vector<std::string> ReadOverlayKeys(int type, const wchar_t* file) {
    return chartdata::ReadOverlayKeysIn(OverlaySection(type), file);
}

void WriteOverlayKeys(int type, const std::vector<std::string>& keys, const wchar_t* file) {
    chartdata::WriteOverlayKeysIn(OverlaySection(type), keys, file);
}

// ---- drawings -----------------------------------------------------------------------------------

std::wstring DrawingsFilePath(const tagStockBaseIndex& record, bool createFolder) {
    wchar_t code[16] = {};
    memcpy(code, record.wcode, sizeof record.wcode);
    code[15] = 0;
    if (!quorIsSafePathName(code) || !__main_home__[0]) return {};
    wchar_t path[MAX_PATH];
    if (createFolder) {
        swprintf(path, MAX_PATH, L"%ls%ls\\config\\paintConfig\\minute", __main_home__, __user_name__);
        quorCreateFolder(path);
    }
    const int n = swprintf(path, MAX_PATH, L"%ls%ls\\config\\paintConfig\\minute\\%d_%ls.conf", __main_home__,
                           __user_name__, StockMarket(record), code);
    return n > 0 ? std::wstring(path) : std::wstring();
}

int64_t StoredPrice(double price) {
    if (!(price == price)) return 0;   // NaN
    const double v = std::trunc(price * 1000.0);
    if (v > (double)kMaxStoredPrice || v < -(double)kMaxStoredPrice) return 0;
    return (int64_t)v;
}

std::vector<MinuteDrawing> ReadDrawings(const std::wstring& file, const SlotOfTime& slotOf) {
    // A point with a price on a day no longer shown drops its drawing; one without a price stays
    // with no slot.
    auto place = [&](int, const chartdata::StoredPoint& point, long, int* slot) {
        *slot = slotOf ? slotOf(point.date, point.time) : -1;
        return *slot >= 0 || point.price == 0;
    };
    return chartdata::ReadDrawingsFile(file, kDrawingsRules, place);
}

void WriteDrawings(const std::wstring& file, const std::vector<MinuteDrawing>& drawings, const TimeOfSlot& timeOf) {
    chartdata::WriteDrawingsFile(file, drawings, kDrawingsRules, [&](long slot, long) {
        chartdata::PointTime at;
        if (timeOf) timeOf((int)slot, &at.date, &at.time);
        return at;
    });
}

}  // namespace minutechart
