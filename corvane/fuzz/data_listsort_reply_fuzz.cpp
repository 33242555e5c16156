// The list-page reply (0x20006) as the quote lists read it: any bytes. The entries are no more
// than the reply announces nor than its payload holds, every code is terminated and not empty,
// and every entry carries a type the store can be searched with.
#include <cstdint>
#include <cstring>

#include "fuzzsupport.h"
#include "ListsortPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ListsortPage page;
    if (!ParseListsortReply(data, size, page)) {
        FUZZ_CHECK(page.entries.empty());
        return 0;
    }
    FUZZ_CHECK(size >= (size_t)kListsortHeadSize);
    FUZZ_CHECK(page.listType == data[0] && InstrumentTypeOfList(page.listType) >= 0);
    const size_t entrySize = page.listType <= 3 ? 4 : page.listType == 15 ? 20 : 6;
    FUZZ_CHECK(page.entries.size() <= page.announced);
    FUZZ_CHECK(page.entries.size() <= (size - kListsortHeadSize) / entrySize);
    for (const ListsortEntry& e : page.entries) {
        const size_t n = strnlen(e.code, sizeof e.code);
        FUZZ_CHECK(n > 0 && n < sizeof e.code);
        FUZZ_CHECK(e.instrumentType >= 0 && e.instrumentType <= 0xFF);
        if (page.listType <= 3) FUZZ_CHECK(n == 6);
    }
    return 0;
}
