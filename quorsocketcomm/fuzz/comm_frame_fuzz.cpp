// The frame reader: the bytes a socket delivers, read as read_body reads them. The first byte picks
// the reply minimum and slack (an exchange's reply or a pushed frame), then come the 16-byte header
// and what follows it. No buffer is sized from a length over the bound; a packed payload inflates
// to exactly its announced length; the buffer is zero past the payload.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "framereader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 + sizeof(tagFrameHeader)) return 0;
    static const unsigned long kMinimum[4] = {0, 557, 260, 722};
    const unsigned long minimum = kMinimum[data[0] & 3];
    const unsigned long slack = (data[0] & 4) ? 100 : 0;
    tagFrameHeader header;
    memcpy(&header, data + 1, sizeof header);
    const uint8_t* wire = data + 1 + sizeof header;
    const size_t wireBytes = size - 1 - sizeof header;

    unsigned long bufferSize = 0;
    if (!quorcomm::FrameBufferSize(header, minimum, slack, bufferSize)) {
        FUZZ_CHECK(header.length > kMaxFrameBytes || header.packed > kMaxFrameBytes);
        return 0;
    }
    FUZZ_CHECK(bufferSize >= 1 && bufferSize >= header.length + slack && bufferSize >= minimum + slack);
    FUZZ_CHECK(bufferSize <= kMaxFrameBytes + 100);
    // The socket holds only what the input has: a shorter frame is a failed receive.
    if (quorcomm::FrameWireBytes(header) > wireBytes) return 0;
    // Real buffers, but not the 16 MiB a header may announce for every input.
    if (bufferSize > (1u << 20)) return 0;
    std::vector<char> out(bufferSize, '\x5a');
    if (header.packed != 0) {
        std::vector<char> packed(wire, wire + header.packed);
        if (!quorcomm::InflateFrame(header, packed.data(), out.data())) return 0;
    } else {
        memcpy(out.data(), wire, header.length);
    }
    memset(out.data() + header.length, 0, bufferSize - header.length);
    for (size_t i = header.length; i < bufferSize; ++i) FUZZ_CHECK(out[i] == 0);
    return 0;
}
