// The file chunks of an upgrade: the input is a u32 capacity and a chain of chunks, each led by a
// u16 length, fed to the assembly as the download does. The file never grows past the capacity or
// the size the first chunk announced, and a complete file holds exactly the chunks' bytes in order.
#include <cstdint>
#include <cstring>
#include <string>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t capacity;
    memcpy(&capacity, data, 4);
    capacity &= (1u << 20) - 1;   // the fuzzer's memory, not the parser, bounds this
    std::string file, expected;
    FileChunkAssembly assembly(capacity, file);
    ShellFuzzChain chain{data + 4, size - 4};
    const char* chunk;
    size_t n;
    bool failed = false, last = false;
    while (chain.Next(chunk, n)) {
        if (n < kFileChunkHead) break;   // the download stops at a short answer
        const FileChunkAssembly::Step step = assembly.Add(chunk, n);
        if (step == FileChunkAssembly::kFailed) {
            failed = true;
            break;
        }
        uint32_t bytes;
        memcpy(&bytes, chunk + 141, 4);
        expected.append(chunk + kFileChunkHead, bytes);
        FUZZ_CHECK(file.size() <= capacity && expected.size() <= file.size());
        if (step == FileChunkAssembly::kLast) {
            last = true;
            break;
        }
    }
    (void)last;
    if (!failed && assembly.complete()) FUZZ_CHECK(file == expected);
    return 0;
}
