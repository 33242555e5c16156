// The upgrade list answer: its text within the answer, the "key,name,version,file;" entries, and a
// round trip: the entries written back as a list parse to the same entries.
#include <cstdint>
#include <string>

#include "ServerReplies.h"
#include "shell_fuzz_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    if (!upgradeListText(reinterpret_cast<const char*>(data), size, text)) return 0;
    FUZZ_CHECK(!text.empty() && text.size() <= size - 4);
    const std::vector<UpgradeEntry> entries = parseUpgradeList(text);
    std::string written;
    for (const UpgradeEntry& e : entries) {
        for (const std::string* f : {&e.key, &e.displayName, &e.version, &e.fileName})
            FUZZ_CHECK(f->find(',') == std::string::npos && f->find(';') == std::string::npos);
        written += e.key + "," + e.displayName + "," + e.version + "," + e.fileName + ";";
    }
    const std::vector<UpgradeEntry> again = parseUpgradeList(written);
    FUZZ_CHECK(again.size() == entries.size());
    for (size_t i = 0; i < again.size(); ++i)
        FUZZ_CHECK(again[i].key == entries[i].key && again[i].displayName == entries[i].displayName &&
                         again[i].version == entries[i].version && again[i].fileName == entries[i].fileName);
    return 0;
}
