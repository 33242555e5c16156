#pragma once
// The two per-user files both charts keep, in one layout: the overlay instruments ("stock1" ..
// "stock5" of a section the chart names) and the drawings of one instrument's main pane. The
// layout of the drawings file lives here once:
//     [Count]    count=<drawings, at most kMaxDrawings>
//     [graph_n]  penColor, dwType, period, text, and per point (start, end, ext) its date, time
//                and price in thousandths: startDate, startTradeTime, startPrice, ...
// What sets one chart's file apart (how a price is rounded and how wide it is kept, which types
// come back, whether a drawing keeps its period, where the text goes, and where a point lies in
// the shown series) the chart passes in. Everything goes through the library's INI helpers.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tagDrawGDI.h"
#include "quorwindowbase_api.h"

namespace chartdata {

constexpr int kMaxOverlays = 5;
constexpr int kMaxDrawings = 100;

// ---- overlay instruments ------------------------------------------------------------------------

// The non-empty values of "stock1".."stock5" of a section, in key order; and writing them with
// empty values for the rest up to "stock5" (one replacement of the file). Each chart has its own
// sections of one file.
QUORWB_API std::vector<std::string> ReadOverlayKeysIn(const wchar_t* section, const wchar_t* file);
QUORWB_API void WriteOverlayKeysIn(const wchar_t* section, const std::vector<std::string>& keys, const wchar_t* file);
// Splits "market_code" at its first "_": false unless the market is a decimal 0..29 and the code
// has 1..14 characters.
QUORWB_API bool SplitOverlayKey(const std::string& key, int* market, std::string* code);

// ---- drawings -------------------------------------------------------------------------------------

// A chart's own rules for its drawings file.
struct DrawingsRules {
    // The count of thousandths a price is stored as.
    int64_t (*storedPrice)(double price) = nullptr;
    // A stored count below 0 or above this reads as 0.
    int64_t maxStoredPrice = 0;
    // Counts are read as 64-bit decimals; otherwise as profile integers of 32 bits.
    bool widePrices = false;
    // Only the drawing tools' own types (1..20) come back; a drawing of another type is left out.
    bool toolTypesOnly = false;
    // Each drawing keeps its period: "period" is written after "dwType" and removed with the
    // drawing. (It is read in either case.)
    bool periodKey = false;
    // "text" is written after the points rather than after "dwType".
    bool textLast = false;
    // The largest third-point time that reads (the history chart may keep a date there); the
    // other points' times read up to 1,000,000. A larger time reads as 0.
    long extTimeMax = 1000000;
};

// One point as the file keeps it.
struct StoredPoint {
    long date = 0;
    long time = 0;
    int64_t price = 0;   // thousandths, after the range check of the rules
};
// The position of point `point` (0..2) of a drawing of `period` in the shown series; false leaves
// the whole drawing out.
using PlacePoint = std::function<bool(int point, const StoredPoint& stored, long period, int* position)>;
// The date and time a position of a drawing of `period` is stored with.
struct PointTime {
    long date = 0;
    long time = 0;
};
using TimeOfPosition = std::function<PointTime(long position, long period)>;

// Reads the file's drawings (at most kMaxDrawings; a count above it reads as none).
QUORWB_API std::vector<tagStoredDrawing> ReadDrawingsFile(const std::wstring& file, const DrawingsRules& rules,
                                                          const PlacePoint& place);
// Removes the keys of the stored drawings and writes the first kMaxDrawings of `drawings` with
// their count, all in one atomic replacement of the file: a kill leaves the old drawings or the
// new ones, and a shorter list leaves no stale graph behind.
QUORWB_API void WriteDrawingsFile(const std::wstring& file, const std::vector<tagStoredDrawing>& drawings,
                                  const DrawingsRules& rules, const TimeOfPosition& timeOf);
// Removes every key of the stored drawings and sets the count to 0 (the section headers stay).
QUORWB_API void RemoveDrawings(const std::wstring& file, const DrawingsRules& rules);

}  // namespace chartdata
