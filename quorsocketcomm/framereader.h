#pragma once
// What the connection reads from the network, judged over the bytes alone (no socket): the frame
// header's bounds, the frame payload's inflation and the proxies' answers. quorsocket.cpp does the
// reading and calls these.
#include <cstddef>
#include <cstdint>

#include "quorwire.h"

constexpr uint32_t kMaxFrameBytes = 16u << 20;

namespace quorcomm {

// The receive buffer a frame needs: its payload or `minimum`, whichever is larger, plus `slack`,
// at least 1 byte. False when the header announces more than kMaxFrameBytes (either length) or the
// minimum is larger than that: nothing may be allocated for such a frame.
bool FrameBufferSize(const tagFrameHeader& header, unsigned long minimum, unsigned long slack, unsigned long& size);
// The bytes that follow the header on the wire.
inline uint32_t FrameWireBytes(const tagFrameHeader& header) { return header.packed ? header.packed : header.length; }
// Inflates header.packed bytes into `out` (room for header.length bytes at least); true when they
// inflate to exactly header.length bytes.
bool InflateFrame(const tagFrameHeader& header, const char* packed, char* out);

// The HTTP proxy's answer to CONNECT, read up to its blank line. `reply` holds `got` bytes and a
// terminator after them. Accepted when the head is complete and says the tunnel is open (a 2xx
// status, or "Connection established").
bool HttpReplyHeadComplete(const char* reply, size_t got);
bool HttpConnectAccepted(const char* reply, size_t got);

// SOCKS answers.
bool Socks4Granted(const unsigned char reply[8]);
// The method answer: 0 (no authentication) or 2 (user name and password); `authenticate` tells which.
bool Socks5MethodAccepted(const unsigned char answer[2], bool& authenticate);
bool Socks5AuthAccepted(const unsigned char answer[2]);
bool Socks5Connected(const unsigned char reply[4]);
// The bytes of bound address and port after the 4-byte connect answer: -1 for an unknown address
// type. For a domain name (type 3) it needs the name's length byte, read first: `lengthFirst` is
// set and the result is the count after that byte (Socks5NameRest).
long Socks5BoundRest(const unsigned char reply[4], bool& lengthFirst);
inline long Socks5NameRest(unsigned char nameLength) { return (long)nameLength + 2; }

}  // namespace quorcomm
