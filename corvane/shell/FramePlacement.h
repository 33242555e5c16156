#pragma once
// Where the main frame stood when the user last left the program: its normal (not maximised)
// rectangle on the screen and whether it was maximised. Kept in the user's own configuration
// (section [mainframe], keys left, top, right, bottom and maximized) so that every account finds
// its own layout, and read back at the next start.
//
// A saved rectangle is never trusted to be on a screen that still exists: monitors change between
// runs (a laptop away from its second screen, a smaller resolution), so it is fitted onto the
// work area of a monitor before the frame takes it.
#include <windows.h>

#include <vector>

struct FramePlacement {
    RECT normal = {};
    bool maximized = false;
};

// The saved placement of `file` (an INI file); false when any key is missing or the rectangle is
// unusable (empty, inverted, or of absurd size), so that the frame keeps its default.
bool ReadFramePlacement(const wchar_t* file, FramePlacement* out);
bool WriteFramePlacement(const wchar_t* file, const FramePlacement& placement);

// `saved` as it may be shown on monitors whose work areas are `workAreas`: unchanged when it lies
// wholly in one of them; otherwise moved (and cut down to the area's size when larger) into the
// work area it overlaps most, or the nearest one when it overlaps none. With no work area it is
// returned as it is.
RECT FitOnWorkAreas(const RECT& saved, const std::vector<RECT>& workAreas);
// The work areas of the monitors attached now.
std::vector<RECT> MonitorWorkAreas();
