#pragma once
// The history chart's two per-user files: the overlay instruments, one INI section per list
// category ("stock_his", ...), and the drawings of one instrument's main pane
// (<home><user>\config\paintConfig\history\<market>_<code>.conf). Their layout is chartdata's;
// the chart keeps the paths and its rules.
#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chartfiles.h"
#include "quorrecords.h"
#include "tagDrawGDI.h"
#include "quorwindowbase_api.h"

namespace historychart {

// The overlay section of a list category (0..29); null for the categories without one.
QUORWB_API const wchar_t* HisOverlaySection(int category);
// The non-empty values of "stock1".."stock5" of the category's section, in key order.
QUORWB_API std::vector<std::string> ReadHisOverlayKeys(int category, const wchar_t* file);
// Writes the keys as "stock1".. and empty values for the rest up to "stock5".
QUORWB_API void WriteHisOverlayKeys(int category, const std::vector<std::string>& keys, const wchar_t* file);

// The five overlay colours (0x00BBGGRR), slot order.
QUORWB_API COLORREF OverlayColour(int k);

// One drawing as the file keeps it: three points, each a bar position and a price.
using HistoryDrawing = tagStoredDrawing;

// Bar position of (date, time) in the shown bars for a period, or -1.
using PositionOf = std::function<int(long date, long time, long period)>;
// Date and time of a bar position (time -1 in daily periods).
using DateTimeOf = std::function<void(long* date, long* time, long position, long period)>;

// The drawings file of an instrument; empty when the code cannot be part of a file name. With
// createFolder its folder is made when missing.
QUORWB_API std::wstring HisDrawingsPath(const tagStockBaseIndex& record, bool createFolder);
// Reads the drawings. A first or third point whose bar is not shown goes to bar 0, a second point
// to the last bar (barCount - 1), so the drawing stays visible. A negative stored price reads as 0.
// The same as PlaceHisDrawings(ReadStoredHisDrawings(file), positionOf, barCount).
QUORWB_API std::vector<HistoryDrawing> ReadHisDrawings(const std::wstring& file, const PositionOf& positionOf,
                                                       int barCount);

// A drawings file as read, before its points are placed in shown bars: each drawing (positions
// not yet set) with its three points' stored date, time and price. A chart keeps it and places
// it again for every period and every change of its bars without reading the file again.
struct StoredHisDrawings {
    std::vector<HistoryDrawing> drawings;
    std::vector<std::array<chartdata::StoredPoint, 3>> points;   // one entry per drawing
};
QUORWB_API StoredHisDrawings ReadStoredHisDrawings(const std::wstring& file);
// The drawings with their points placed as ReadHisDrawings places them.
QUORWB_API std::vector<HistoryDrawing> PlaceHisDrawings(const StoredHisDrawings& stored, const PositionOf& positionOf,
                                                        int barCount);
// How many times this process has written or removed a drawings file (WriteHisDrawings,
// DeleteHisDrawings). A copy read while the count stood at n holds what the file holds as long as
// the count is still n, unless another program changed the file.
QUORWB_API long HisDrawingsFileChanges();
// Removes the keys of the stored drawings and writes `drawings` with their count, all in one
// atomic replacement of the file: a kill leaves the old drawings or the new ones.
QUORWB_API void WriteHisDrawings(const std::wstring& file, const std::vector<HistoryDrawing>& drawings,
                                 const DateTimeOf& dateTimeOf);
// Removes every key of the stored drawings.
QUORWB_API void DeleteHisDrawings(const std::wstring& file);
// A price as stored: thousandths, to the nearest one, held within the 32-bit range.
QUORWB_API long StoredHisPrice(double price);

}  // namespace historychart
