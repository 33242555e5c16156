/*
 * Stateless checks on bytes the caller has already received. FrameBufferSize has to accept a
 * header before InflateFrame runs, because the output buffer is sized from it. The SOCKS5 checks
 * follow wire order: method, optional authentication, connect answer, bound address.
 */
#include "framereader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framezlib.h"

namespace quorcomm {

bool FrameBufferSize(const tagFrameHeader& header, unsigned long minimum, unsigned long slack, unsigned long& size) {
    // Lengths come from the network: bound them before any allocation or arithmetic.
    if (header.length > kMaxFrameBytes || header.packed > kMaxFrameBytes || minimum > kMaxFrameBytes) return false;
    // Length 300, minimum 557 and slack 100 give 657; all zeros give 1.
    size = std::max<unsigned long>(std::max<unsigned long>(header.length, minimum) + slack, 1);
    return true;
}

bool InflateFrame(const tagFrameHeader& header, const char* packed, char* out) {
    // Passed in as the room in out, returned as the bytes produced, so a short payload fails the
    // comparison.
    uLongf unpacked = header.length;
    return UncompressFrame(reinterpret_cast<Bytef*>(out), &unpacked, reinterpret_cast<const Bytef*>(packed),
                           header.packed) == Z_OK &&
           unpacked == header.length;
}

bool HttpReplyHeadComplete(const char* reply, size_t got) {
    // Only the tail is tested, so the caller must ask after each byte or could read past the blank
    // line unnoticed.
    return got >= 4 && memcmp(reply + got - 4, "\r\n\r\n", 4) == 0;
}

bool HttpConnectAccepted(const char* reply, size_t got) {
    bool established = strstr(reply, "Connection established") != nullptr;
    int major = 0, minor = 0, status = 0;
    if (sscanf(reply, "HTTP/%d.%d %d", &major, &minor, &status) == 3 && status >= 200 && status < 300)
        established = true;
    // A 2xx status in a truncated head is still refused.
    return established && HttpReplyHeadComplete(reply, got);
}

bool Socks4Granted(const unsigned char reply[8]) { return reply[0] == 0 && reply[1] == 0x5A; }

bool Socks5MethodAccepted(const unsigned char answer[2], bool& authenticate) {
    authenticate = answer[1] == 2;
    return answer[0] == 5 && (answer[1] == 0 || answer[1] == 2);
}

bool Socks5AuthAccepted(const unsigned char answer[2]) { return answer[0] == 1 && answer[1] == 0; }

bool Socks5Connected(const unsigned char reply[4]) { return reply[0] == 5 && reply[1] == 0; }

long Socks5BoundRest(const unsigned char reply[4], bool& lengthFirst) {
    lengthFirst = false;
    switch (reply[3]) {
    case 1: return 4 + 2;
    case 4: return 16 + 2;
    // The 0 is no length yet: a name length byte of 11 later gives 13.
    case 3: lengthFirst = true; return 0;
    default: return -1;
    }
}

}  // namespace quorcomm
