// The keep-alive answer (market init): program version, the markets' code-list versions and trading
// seconds, the server's clock; nothing read past its 260 bytes.
#include <cstdint>
#include <cstring>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeepAliveReply reply;
    const bool ok = parseKeepAlive(reinterpret_cast<const char*>(data), size, reply);
    FUZZ_CHECK(ok == (size >= 260));
    if (!ok) return 0;
    uint32_t last;
    memcpy(&last, data + 256, 4);
    FUZZ_CHECK(reply.serverSeconds == last);
    memcpy(&last, data + 120, 4);
    FUZZ_CHECK(reply.marketVersions[kReplyMarketSlots - 1] == last);
    return 0;
}
