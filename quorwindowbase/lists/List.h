#pragma once
// List: the grid model without a window. MutilListWnd stacks several and paints them; the owner
// fills them through the grid operations (quorListGrid.h). Beside the grid a List has a title,
// drawn above its header rows, and a content height that stands for its client height.
#include "quorListGrid.h"

class CWnd;

class QUORWB_API List : public quorListGrid {
public:
    List();
    ~List();

    // Makes no window: sets the library's arrow cursor and answers 1.
    int List_Create(ULONG style, const RECT& rect, CWnd* parent, UINT id);
    void SetListTitle(const wchar_t* title);
    const wchar_t* GetListTitle() const { return title_.c_str(); }

    // As the grid's, and the content height follows the row count.
    int InsertItem(long position, long minimumCapacity);
    void DeleteItem(long storageIndex);
    void DeleteAllItems();
    // As the grid's, with the content height as the client height.
    int SetCurIndex(long position);

    // Title height x (header rows + 1) + data height x rows.
    int ContentHeight() const { return contentHeight; }
    void UpdateContentHeight();

    int contentHeight = 0;
    int drawnRows = 0;   // rows drawn by the last paint of the multi-list

private:
    std::wstring title_;
};
