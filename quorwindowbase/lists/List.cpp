/*
 * Wraps the grid's insert and delete operations so that contentHeight follows the row count, and
 * lends that height to the grid while a row is made current.
 */
#include "List.h"

#include "quorShared.h"

List::List() : quorListGrid(kListHost) {}

List::~List() = default;

int List::List_Create(ULONG, const RECT&, CWnd*, UINT) {
    if (quorwb::g_cursors.arrow) ::SetCursor(quorwb::g_cursors.arrow);
    return 1;
}

void List::SetListTitle(const wchar_t* title) { title_ = title ? title : L""; }

// With titleHeight 20, one header row, dataHeight 18 and 5 rows this gives 20 * 2 + 18 * 5 = 130.
void List::UpdateContentHeight() { contentHeight = titleHeight * (headerRowCount + 1) + dataHeight * _numRow; }

int List::InsertItem(long position, long minimumCapacity) {
    int done = quorListGrid::InsertItem(position, minimumCapacity);
    UpdateContentHeight();
    return done;
}

void List::DeleteItem(long storageIndex) {
    quorListGrid::DeleteItem(storageIndex);
    UpdateContentHeight();
}

void List::DeleteAllItems() {
    quorListGrid::DeleteAllItems();
    UpdateContentHeight();
}

int List::SetCurIndex(long position) {
    const int saved = clientHeight;
    clientHeight = contentHeight;
    int done = quorListGrid::SetCurIndex(position);
    clientHeight = saved;
    return done;
}
