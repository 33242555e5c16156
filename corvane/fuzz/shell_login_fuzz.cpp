// The login reply, as the login worker reads it from its copy of at least 557 bytes (zero past what
// came): every field inside the copy, the user level read within its 200-byte text.
#include <cstdint>
#include <cstring>
#include <string>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LoginReplyFields direct;
    FUZZ_CHECK(parseLoginReply(reinterpret_cast<const char*>(data), size, direct) == (size >= 557));
    std::string copy(reinterpret_cast<const char*>(data), size);
    if (copy.size() < 557) copy.resize(557, '\0');
    LoginReplyFields fields;
    FUZZ_CHECK(parseLoginReply(copy.data(), copy.size(), fields));
    FUZZ_CHECK(fields.servicePhone == copy.data() + 248);
    FUZZ_CHECK(fields.userLevel == userLevelOf(copy.data() + 308, 200));
    uint32_t v;
    memcpy(&v, copy.data() + 525, 4);
    FUZZ_CHECK(fields.dataVersion == v);
    return 0;
}
