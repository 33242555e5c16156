#pragma once
// cache\codelist.cache: two ASCII digits (how many market sections follow), then one section per
// market in id order: u8 market, u32 version, the 19-byte head of the code-list reply (count at
// +10, capacity at +6), count 172-byte instrument records. Written whole by the start-up download;
// one market's section is rewritten after the main frame reloads that market.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quorrecords.h"

constexpr size_t kListHead = 19;                    // the code-list reply's head
constexpr size_t kListSection = 5 + kListHead;      // market, version, head
constexpr size_t kListRecord = sizeof(tagStockBaseIndex);
constexpr size_t kListPackedAt = 18;                // the packed records in a reply
constexpr int kMaxCachedCount = 6000;               // instruments of one market that a cache may hold

// A count and capacity the store and the cache accept.
bool ListCountFits(uint32_t count, uint32_t capacity);

struct CachedSection {
    uint32_t version = 0;
    uint32_t count = 0;
    uint32_t capacity = 0;
    const char* head = nullptr;      // the 19 head bytes inside the file
    const char* records = nullptr;   // count records inside the file
};

// Walks the whole file: true only when every section is where its predecessor says, names its
// own market, holds the records its head counts and the file ends with the last one.
bool ParseCodeListCache(const std::string& file, std::vector<CachedSection>& sections);

// A section head as written: the server's head with the count (and, where needed, the capacity)
// of the records that really follow, so that the next start reads back exactly what it wrote.
std::string PatchedHead(const char* head, size_t size, size_t countAt, size_t capacityAt, uint32_t count);
