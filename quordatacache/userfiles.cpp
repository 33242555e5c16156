// The watch list and account.data as bytes (userfiles.h).
#include "userfiles.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Decimal digits from `at` to `end`, at most `most` of them and at least one.
bool Digits(const char* at, const char* end, size_t most) {
    if (end <= at || (size_t)(end - at) > most) return false;
    for (; at < end; ++at)
        if (*at < '0' || *at > '9') return false;
    return true;
}

}  // namespace

bool IsWatchKey(const char* text, size_t length) {
    const char* end = text + length;
    const char* first = (const char*)memchr(text, '_', length);
    const char* last = first;
    for (const char* p = end; p > text; --p)
        if (p[-1] == '_') {
            last = p - 1;
            break;
        }
    if (!first || last <= first + 1) return false;
    const char* market = text + (*text == '-' ? 1 : 0);
    if (!Digits(market, first, 19) || !Digits(last + 1, end, 3)) return false;
    int type = 0;   // read within the line: the text need not end after it
    for (const char* p = last + 1; p < end; ++p) type = type * 10 + (*p - '0');
    if (type > 255) return false;
    for (const char* p = first + 1; p < last; ++p)
        if (*p < ' ' || *p > '~' || *p == '_') return false;
    return true;
}

std::list<std::string> ParseWatchList(const char* bytes, size_t size) {
    std::list<std::string> entries;
    size_t pos = 0;
    while (pos < size) {
        const char* newline = (const char*)memchr(bytes + pos, '\n', size - pos);
        const size_t end = newline ? (size_t)(newline - bytes) : size;
        size_t length = end - pos;
        if (length > 0 && bytes[pos + length - 1] == '\r') --length;
        if (length > 0 && length <= kWatchLineMax && IsWatchKey(bytes + pos, length))
            entries.emplace_back(bytes + pos, length);
        pos = end + 1;
    }
    return entries;
}

std::string FormatWatchList(const std::list<std::string>& entries) {
    std::string bytes;
    for (const auto& entry : entries) bytes += entry + "\r\n";
    return bytes;
}

std::string TradingEntryKey(int kind, int market, int type, const char* code) {
    char key[64];
    if (kind == 1) snprintf(key, sizeof key, "%d%d%s", market, type, Bounded(code, 15).c_str());
    else snprintf(key, sizeof key, "%d%d", market, type);
    return key;
}

TradingAccounts ParseTradingAccounts(const char* bytes, size_t size) {
    TradingAccounts out;
    size_t pos = 0;
    while (size - pos >= sizeof(tagTradingAccount)) {
        tagTradingAccount account;
        memcpy(&account, bytes + pos, sizeof account);
        pos += sizeof account;
        // The entries the record announces, but never more than the bytes that remain.
        size_t announced = account.entriesLength / sizeof(tagMarginCommissionData);
        size_t present = (size - pos) / sizeof(tagMarginCommissionData);
        size_t count = announced < present ? announced : present;
        std::string name = Bounded(account.name, sizeof account.name);
        bool named = !name.empty() && name.size() < sizeof account.name;
        if (named) {
            // A name seen again (a damaged or hand-edited file): the later record replaces the
            // earlier one with its entries, so every entry held is keyed by the kept account's kind.
            out.accounts[name] = account;
            out.entries.erase(name);
        }
        for (size_t i = 0; i < count; ++i) {
            tagMarginCommissionData entry;
            memcpy(&entry, bytes + pos, sizeof entry);
            pos += sizeof entry;
            if (named) out.entries[name][TradingEntryKey(account.kind, entry.market, entry.type, entry.code)] = entry;
        }
        if (count < announced) break;   // the file ends inside this account's entries
    }
    return out;
}

std::string FormatTradingAccounts(const std::map<std::string, tagTradingAccount>& accounts,
                                  const std::map<std::string, TradingEntries>& allEntries) {
    std::string bytes;
    for (const auto& a : accounts) {
        tagTradingAccount record = a.second;
        auto entries = allEntries.find(a.first);
        size_t count = entries == allEntries.end() ? 0 : entries->second.size();
        record.entriesLength = (uint32_t)(count * sizeof(tagMarginCommissionData));
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
        if (count)
            for (const auto& e : entries->second)
                bytes.append(reinterpret_cast<const char*>(&e.second), sizeof e.second);
    }
    return bytes;
}
