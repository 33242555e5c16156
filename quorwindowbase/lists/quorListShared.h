#pragma once
// What the list files share inside the library: the two process-wide pen and font sets (one for
// the window grids, one for the window-less List), made on first use. Not exported; UI thread.
#include <windows.h>

namespace quorlist {

struct SharedSet {
    bool made = false;
    HPEN borderPen = nullptr;
    HPEN separatorPen = nullptr;
    HPEN rowLinePen = nullptr;
    HFONT titleFont = nullptr;
    HFONT dataFont = nullptr;
};

// host 0: quorListWnd, 1: List.
SharedSet& Shared(int host);
HFONT CreateListFont(const wchar_t* face, int height, int weight);

}  // namespace quorlist
