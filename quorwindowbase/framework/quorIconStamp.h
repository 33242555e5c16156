#pragma once
// Icons drawn many times at one size (a live list draws a trend icon on every row): as two
// raster copies from pixels kept in memory instead of DrawIconEx, which costs far more per call.
#include <windows.h>

#include "quorwindowbase_api.h"

namespace quordraw {

// Draws `icon` at (x, y) in width x height with the pixels DrawIconEx(DI_NORMAL) gives. Icons
// whose pixels are each either the icon's or the ground's are stamped: the ground is cut out
// with a mask (SRCAND), the icon's pixels put in (SRCPAINT). The stamp is made on the first
// call for an icon and size and checked against DrawIconEx; icons with blended or inverted
// pixels, or whose stamp does not match, are drawn by DrawIconEx. A stamp is known by the
// icon's handle: for icons kept for the life of the process (the shared icons). Any thread.
QUORWB_API void DrawIconStamped(HDC dc, HICON icon, int x, int y, int width, int height);
// Whether DrawIconStamped stamps `icon` at that size (else it calls DrawIconEx).
QUORWB_API bool IconIsStamped(HICON icon, int width, int height);

}  // namespace quordraw
