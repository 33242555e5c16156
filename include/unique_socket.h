#pragma once
// Owner for a WinSock socket.
#include <winsock2.h>

#include "unique_handle.h"

namespace quor {

struct socket_traits {
    using pointer = SOCKET;
    static pointer invalid() { return INVALID_SOCKET; }
    static void close(pointer s) { ::closesocket(s); }
};
using unique_socket = unique_handle<socket_traits>;

}  // namespace quor
