#pragma once
// Library-internal state shared between the connection and the communication thread.
#include <windows.h>

namespace quorcomm {

// Whether quorSocketExit has asked the communication thread to stop. Blocking waits of the
// connection (connect, send, receive) check it between short slices, so a stalled server can
// never hold the thread past the shutdown wait.
bool StopRequested();

}  // namespace quorcomm
