#pragma once
// Resource ids of the list grids (lists.rc), apart from the framework's.
#define IDD_LIST_FILTER     6011    // the column value filter
#define IDC_LIST_FILTER_TREE 6004   // its tree of values with check boxes
