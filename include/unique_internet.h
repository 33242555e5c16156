#pragma once
// Owner for a WinINet handle (session, connection, request), in the family of unique_handle.h.
// Closing a connection handle before the requests opened on it is allowed by WinINet but loses
// their data: owners of one request and its connection close the request first.
#include <windows.h>
#include <wininet.h>

#include "unique_handle.h"

namespace quor {

struct internet_traits {
    using pointer = HINTERNET;
    static pointer invalid() { return nullptr; }
    static void close(pointer h) { ::InternetCloseHandle(h); }
};

using unique_hinternet = unique_handle<internet_traits>;

}  // namespace quor
