#pragma once
// The minute chart's two per-user files: the overlay instruments, one INI section per instrument
// type ("stock_min", ...), and the drawings of one instrument's price pane
// (<home><user>\config\paintConfig\minute\<market>_<code>.conf). Their layout is chartdata's;
// the chart keeps the paths and its rules.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chartfiles.h"
#include "quorrecords.h"
#include "tagDrawGDI.h"
#include "quorwindowbase_api.h"

namespace minutechart {

using chartdata::kMaxOverlays;

// The overlay section of an instrument type byte (0..29); null for the types without one.
QUORWB_API const wchar_t* OverlaySection(int type);
// The non-empty values of "stock1".."stock5" of the type's section, in key order.
QUORWB_API std::vector<std::string> ReadOverlayKeys(int type, const wchar_t* file);
// Writes the keys as "stock1".. and empty values for the rest up to "stock5" (one replacement
// of the file).
QUORWB_API void WriteOverlayKeys(int type, const std::vector<std::string>& keys, const wchar_t* file);

// One drawing as the file keeps it: three points, each a slot of the shown series and a price.
using MinuteDrawing = tagStoredDrawing;

// Slot of the current shown series at (date, seconds of the day), or -1.
using SlotOfTime = std::function<int(long date, long seconds)>;
// Date and seconds of the day of a slot.
using TimeOfSlot = std::function<void(int slot, long* date, long* seconds)>;

// The drawings file of an instrument; empty when the code cannot be part of a file name. With
// createFolder its folder is made when missing.
QUORWB_API std::wstring DrawingsFilePath(const tagStockBaseIndex& record, bool createFolder);
// Reads the file's drawings. A drawing is left out when its type is not a drawing tool or a
// point with a price lies on a day that is no longer shown.
QUORWB_API std::vector<MinuteDrawing> ReadDrawings(const std::wstring& file, const SlotOfTime& slotOf);
// Removes the keys of the stored drawings and writes `drawings` with their count, all in one
// atomic replacement of the file: a kill leaves the old drawings or the new ones.
QUORWB_API void WriteDrawings(const std::wstring& file, const std::vector<MinuteDrawing>& drawings,
                              const TimeOfSlot& timeOf);

// Prices are stored as thousandths, cut toward zero, in 64 bits; stored values below 0 or beyond
// this bound read as 0.
constexpr int64_t kMaxStoredPrice = 1000000000000000LL;
QUORWB_API int64_t StoredPrice(double price);

}  // namespace minutechart
