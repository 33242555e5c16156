// The serial answer (ticks of one instrument for the windows that asked): its head. The copy each
// window gets (head and data) lies inside the answer, the window list inside the head.
#include <cstdint>
#include <cstring>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* reply = reinterpret_cast<const char*>(data);
    SerialHead head;
    if (!parseSerialHead(reply, size, head)) return 0;
    FUZZ_CHECK(head.length >= kSerialHeadBytes && head.length <= size);
    FUZZ_CHECK(head.market >= 0 && head.market < kReplyMarketSlots);
    FUZZ_CHECK(head.windows >= 0 && head.windows <= kSerialWindowsMax && 24 + 4 * (size_t)head.windows <= 224);
    FUZZ_CHECK(strnlen(head.code, sizeof head.code) < 15);
    FUZZ_CHECK(head.last == (data[717] == 0));
    return 0;
}
