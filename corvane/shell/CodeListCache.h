#pragma once
// cache\codelist.cache: two ASCII digits (how many market sections follow), then one section per
// market in id order: u8 market, u32 version, the 19-byte head of the code-list reply (count at
// +10, capacity at +6), count 172-byte instrument records. Written whole by the start-up download;
// one market's section is rewritten after the main frame reloads that market.
//
// cache\lastmarket.cache: one section per market in id order, {u8 market, u32 version A, u32
// version B, the 22-byte head of the last-market reply (count at +9, capacity at +13), count
// snapshot records}; a market that did not answer is an all-zero section.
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

constexpr size_t kSnapHead = 22;                    // the last-market reply's head
constexpr size_t kSnapRecordHead = 9;               // market, version A, version B
constexpr size_t kSnapRecord = sizeof(tagMARKETDATABase);
constexpr size_t kSnapPackedAt = 21;                // the packed snapshots in a reply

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

struct CachedSnapshots {
    uint32_t versionA = 0, versionB = 0, count = 0, capacity = 0;
    const char* records = nullptr;   // count snapshots inside the file
};

// Walks the whole last-market file: true only when every section names its own market (or is an
// unanswered one) and holds the records its head counts, with at most one section per market.
bool ParseLastMarketCache(const std::string& file, std::vector<CachedSnapshots>& sections);

// A section head as written: the server's head with the count (and, where needed, the capacity)
// of the records that really follow, so that the next start reads back exactly what it wrote.
std::string PatchedHead(const char* head, size_t size, size_t countAt, size_t capacityAt, uint32_t count);
