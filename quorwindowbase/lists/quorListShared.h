#pragma once
// What the list files share inside the library: the two process-wide pen and font sets (one for
// the window grids, one for the window-less List), made on first use. Not exported; UI thread.
#include <windows.h>

#include "quorListGrid.h"

namespace quorlist {

struct SharedSet {
    bool made = false;
    quorListGdi<HPEN>::Shared borderPen;
    quorListGdi<HPEN>::Shared separatorPen;
    quorListGdi<HPEN>::Shared rowLinePen;
    quorListGdi<HFONT>::Shared titleFont;
    quorListGdi<HFONT>::Shared dataFont;
};

// host 0: quorListWnd, 1: List.
SharedSet& Shared(int host);
// A shared pen or font: the set holds it, and so does every grid that borrows it.
template <class T>
typename quorListGdi<T>::Shared MakeShared(T object) {
    return object ? std::make_shared<const typename quorListGdi<T>::Owner>(object) : nullptr;
}
HFONT CreateListFont(const wchar_t* face, int height, int weight);

}  // namespace quorlist
