/*
 * Stores a window rectangle and its maximised flag as five INI values, reads them back, and fits a
 * rectangle onto the attached monitors. Reading checks only the numbers and the size, so a
 * rectangle that was read still has to go through FitOnWorkAreas, with the list from
 * MonitorWorkAreas, before it is shown. The fitting uses nothing but its arguments, and no state
 * is kept between calls.
 */
#include "FramePlacement.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <string>

namespace {
const wchar_t kSection[] = L"mainframe";
// Far larger than any screen: a value beyond it is a damaged file, not a layout.
constexpr long kLargest = 100000;
// Smaller than this the frame cannot show its title and controls: a damaged file again.
constexpr long kSmallestWidth = 200, kSmallestHeight = 120;

bool ReadLong(const wchar_t* file, const wchar_t* key, long* out) {
    wchar_t text[32] = {};
    ::GetPrivateProfileStringW(kSection, key, L"", text, 32, file);
    // A missing key gives the empty default, so it fails just like a key without a value.
    if (!text[0]) return false;
    wchar_t* end = nullptr;
    const long value = wcstol(text, &end, 10);
    // The whole text must be a number: "12px" stops at the p and is refused. A number too large
    // for long comes back as LONG_MAX or LONG_MIN, which the range test refuses.
    if (end == text || *end || value < -kLargest || value > kLargest) return false;
    *out = value;
    return true;
}

bool WriteLong(const wchar_t* file, const wchar_t* key, long value) {
    return ::WritePrivateProfileStringW(kSection, key, std::to_wstring(value).c_str(), file) != FALSE;
}

long Overlap(const RECT& a, const RECT& b) {
    RECT both;
    if (!::IntersectRect(&both, &a, &b)) return 0;
    return (both.right - both.left) * (both.bottom - both.top);
}

// Squared distance between the centres of two rectangles (in doubled coordinates, no rounding).
long long CentreDistance(const RECT& a, const RECT& b) {
    const long long dx = (long long)(a.left + a.right) - (b.left + b.right);
    const long long dy = (long long)(a.top + a.bottom) - (b.top + b.bottom);
    return dx * dx + dy * dy;
}

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    MONITORINFO info = {sizeof info};
    if (::GetMonitorInfoW(monitor, &info)) reinterpret_cast<std::vector<RECT>*>(param)->push_back(info.rcWork);
    // TRUE keeps the enumeration going, even past a monitor whose details could not be read.
    return TRUE;
}
}  // namespace

bool ReadFramePlacement(const wchar_t* file, FramePlacement* out) {
    if (!file || !file[0] || !out) return false;
    long left, top, right, bottom, maximized;
    if (!ReadLong(file, L"left", &left) || !ReadLong(file, L"top", &top) || !ReadLong(file, L"right", &right) ||
        !ReadLong(file, L"bottom", &bottom) || !ReadLong(file, L"maximized", &maximized))
        return false;
    if (right - left < kSmallestWidth || bottom - top < kSmallestHeight) return false;
    // Written only after every check has passed, so on false the caller's values are untouched.
    out->normal = RECT{left, top, right, bottom};
    out->maximized = maximized != 0;
    return true;
}

bool WriteFramePlacement(const wchar_t* file, const FramePlacement& p) {
    if (!file || !file[0]) return false;
    return WriteLong(file, L"left", p.normal.left) && WriteLong(file, L"top", p.normal.top) &&
           WriteLong(file, L"right", p.normal.right) && WriteLong(file, L"bottom", p.normal.bottom) &&
           WriteLong(file, L"maximized", p.maximized ? 1 : 0);
}

RECT FitOnWorkAreas(const RECT& saved, const std::vector<RECT>& workAreas) {
    if (workAreas.empty()) return saved;
    const RECT* best = nullptr;
    long bestOverlap = 0;
    for (const RECT& area : workAreas) {
        RECT inside;
        if (::IntersectRect(&inside, &saved, &area) && ::EqualRect(&inside, &saved)) return saved;
        const long overlap = Overlap(saved, area);
        // Strictly greater: the earlier area wins a tie, and with no overlap best stays null,
        // which starts the search by distance below.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &area;
        }
    }
    if (!best) {
        long long nearest = LLONG_MAX;
        for (const RECT& area : workAreas) {
            const long long d = CentreDistance(saved, area);
            if (d < nearest) {
                nearest = d;
                best = &area;
            }
        }
    }
    const RECT& area = *best;
    const long width = std::min(saved.right - saved.left, area.right - area.left);
    const long height = std::min(saved.bottom - saved.top, area.bottom - area.top);
    // The width is already at most the area's, so both edges fit. For an area from 0 to 1920 and a
    // saved 1800 to 2600, the width is 800, left becomes min(1800, 1120) = 1120 and the right edge
    // lands on 1920.
    const long left = std::max(area.left, std::min(saved.left, area.right - width));
    const long top = std::max(area.top, std::min(saved.top, area.bottom - height));
    return RECT{left, top, left + width, top + height};
}

std::vector<RECT> MonitorWorkAreas() {
    std::vector<RECT> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}
