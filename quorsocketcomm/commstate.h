#pragma once
// Library-internal state shared between the connection and the communication thread.
#include "unique_socket.h"
#include <windows.h>

namespace quorcomm {

// Whether quorSocketExit has asked the communication thread to stop. Blocking waits of the
// connection (connect, send, receive) check it between short slices, so a stalled server can
// never hold the thread past the shutdown wait.
bool StopRequested();
// The stop event of the running thread (null before the first quorSocketInit): waits that can
// take long (a name lookup) wait on it as well.
HANDLE StopEvent();
// The test seam for name lookups; null means the system's own.
bool (*NameResolver())(const char* host, in_addr* out);

}  // namespace quorcomm
