#pragma once
// The price-adjustment seeds and dividends arrive as zlib chunks that are gathered in an
// accumulation buffer and then written to cache\stockseed.cache and cache\stockdividend.cache
// and loaded into the finance store. Both the start-up download and the main frame's refresh
// (after a reload of market 0 or 1) gather into these buffers and call these writers.
#include <cstddef>
#include <cstdint>

// A 10 MB block of the memory library with a fill count; used on one thread at a time.
class ChunkAccumulator {
public:
    static constexpr size_t kCapacity = 10485760;
    ChunkAccumulator() = default;
    ~ChunkAccumulator() { Release(); }
    ChunkAccumulator(const ChunkAccumulator&) = delete;
    ChunkAccumulator& operator=(const ChunkAccumulator&) = delete;

    // A fresh, empty block (an earlier one is released first). False when it cannot be had.
    bool Allocate();
    void Release();
    // Appends the bytes the cache file held; false (nothing appended) without a block or when
    // they do not fit. What arrives afterwards starts new groups (see heldEnd).
    bool Append(const void* data, size_t length);
    // Inflates one zlib part of at most 1 MB onto the end; false when it does not inflate or fit.
    bool AppendInflated(const char* packed, size_t length);
    const char* data() const { return m_block; }
    size_t size() const { return m_count; }
    bool allocated() const { return m_block != nullptr; }
    // Where the records taken from the cache file end: a stock's server records that follow its
    // held ones form a group of their own, which replaces the held one.
    size_t heldEnd() const { return m_heldEnd; }

private:
    char* m_block = nullptr;
    size_t m_count = 0;
    size_t m_heldEnd = 0;
};

extern ChunkAccumulator g_seedAccumulator;
extern ChunkAccumulator g_dividendAccumulator;

// The largest unpacked size of one zlib part of the reference data.
constexpr size_t kMaxInflatedPart = 1048576;

// Write the gathered records after the version to the cache file, grouped by instrument (market
// and code) in ascending order, a later group of an instrument replacing an earlier one, and hand
// each group to the finance store. Records naming no valid market and code are dropped. The
// accumulation buffer is released in every case. 0 success; -1 the file cannot be written; -2
// the gathered length is not a whole number of records (the file is then left empty).
int saveStockSeedCache(uint32_t version);
int saveStockDividendCache(uint32_t version);
