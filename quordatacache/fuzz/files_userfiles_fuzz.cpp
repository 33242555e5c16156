// libFuzzer targets of the user's own files (FUZZ_WATCH_LIST: the watch list, FUZZ_ACCOUNT_DATA:
// account.data). Whatever the bytes, what is read stays within its bounds, and writing it and
// reading that back gives the same data and the same bytes again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "userfiles.h"
#include "fuzz_check.h"

namespace {

#if defined(FUZZ_WATCH_LIST)
void Check(const char* bytes, size_t size) {
    const std::list<std::string> entries = ParseWatchList(bytes, size);
    for (const std::string& e : entries) {
        FUZZ_CHECK(!e.empty() && e.size() <= kWatchLineMax && IsWatchKey(e.data(), e.size()));
        FUZZ_CHECK(e.find('\n') == std::string::npos && e.find('\r') == std::string::npos);
    }
    const std::string written = FormatWatchList(entries);
    FUZZ_CHECK(ParseWatchList(written.data(), written.size()) == entries);
    const std::list<std::string> again = ParseWatchList(written.data(), written.size());
    FUZZ_CHECK(FormatWatchList(again) == written);
}
#elif defined(FUZZ_ACCOUNT_DATA)
bool Same(const tagMarginCommissionData& a, const tagMarginCommissionData& b) { return memcmp(&a, &b, sizeof a) == 0; }

void Check(const char* bytes, size_t size) {
    const TradingAccounts read = ParseTradingAccounts(bytes, size);
    for (const auto& a : read.accounts) {
        FUZZ_CHECK(!a.first.empty() && a.first.size() < sizeof a.second.name);
        FUZZ_CHECK(strnlen(a.second.name, sizeof a.second.name) == a.first.size());
    }
    size_t total = 0;
    for (const auto& e : read.entries) {
        FUZZ_CHECK(read.accounts.count(e.first) == 1);   // entries only under an account that was kept
        total += e.second.size();
    }
    FUZZ_CHECK(total * sizeof(tagMarginCommissionData) + read.accounts.size() * sizeof(tagTradingAccount) <=
          size);   // nothing is read that is not there
    const std::string written = FormatTradingAccounts(read.accounts, read.entries);
    const TradingAccounts back = ParseTradingAccounts(written.data(), written.size());
    FUZZ_CHECK(back.accounts.size() == read.accounts.size() && back.entries.size() == read.entries.size());
    for (const auto& e : read.entries) {
        const auto b = back.entries.find(e.first);
        FUZZ_CHECK(b != back.entries.end() && b->second.size() == e.second.size());
        for (const auto& entry : e.second) {
            const auto found = b->second.find(entry.first);
            FUZZ_CHECK(found != b->second.end() && Same(found->second, entry.second));
        }
    }
    FUZZ_CHECK(FormatTradingAccounts(back.accounts, back.entries) == written);
}
#else
#error "choose a target with FUZZ_<name>"
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Check(reinterpret_cast<const char*>(data), size);
    return 0;
}
