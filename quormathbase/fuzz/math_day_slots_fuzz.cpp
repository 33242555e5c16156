// A day-slot file of any bytes, after four bytes giving the date asked for. Reading it never
// goes past the file or the buffer; storing a block for that date and reading it back gives the
// block, and the day before (after, for the smallest date), if it could be read, still reads the
// same.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzsupport.h"
#include "memoryfile.h"

namespace {

constexpr int kCapacity = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    int32_t date;
    memcpy(&date, data, 4);
    MemoryFile file;
    file.bytes.assign(data + 4, data + size);
    static std::vector<uint8_t> buffer(kCapacity + 1);
    int length = -1;
    const int read = DaySlotLoad(IoOf(file), date, buffer.data(), kCapacity, &length);
    FUZZ_CHECK(length >= 0 && length <= kCapacity && (size_t)length <= file.bytes.size());
    if (read == 0) FUZZ_CHECK(length == 0);
    FUZZ_CHECK(read == 0 || DaySlotOf(date) != 0);

    // The neighbouring day, as it read until now.
    const int other = date > INT32_MIN ? date - 1 : date + 1;
    static std::vector<uint8_t> before(kCapacity);
    int beforeLength = 0;
    const int beforeRead = DaySlotLoad(IoOf(file), other, before.data(), kCapacity, &beforeLength);

    const uint8_t block[] = {'b', 'l', 'o', 'c', 'k', 0, 1, 2};
    DaySlotIo io = IoOf(file);
    const int stored = DaySlotStore(io, date, nullptr, block, sizeof block);
    FUZZ_CHECK(io.size == (int64_t)file.bytes.size());
    if (stored != 1) return 0;
    FUZZ_CHECK(DaySlotOf(date) != 0);
    FUZZ_CHECK(DaySlotLoad(IoOf(file), date, buffer.data(), kCapacity, &length) == 1);
    FUZZ_CHECK(length == (int)sizeof block && memcmp(buffer.data(), block, sizeof block) == 0);
    // A day that read before reads the same (one that did not may now: the file has grown).
    if (beforeRead == 1 && DaySlotOf(other) != DaySlotOf(date)) {
        static std::vector<uint8_t> after(kCapacity);
        int afterLength = 0;
        FUZZ_CHECK(DaySlotLoad(IoOf(file), other, after.data(), kCapacity, &afterLength) == 1);
        FUZZ_CHECK(afterLength == beforeLength && memcmp(after.data(), before.data(), (size_t)afterLength) == 0);
    }
    return 0;
}
