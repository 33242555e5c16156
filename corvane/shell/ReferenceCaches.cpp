/*
 * Gathers fixed-size reference records in a bounded memory block, splits them into runs per
 * instrument, passes each run to the finance store and rewrites the matching cache file. A caller
 * allocates an accumulator, appends the bytes held in the cache file, inflates the server's parts
 * behind them and then calls a save function. That order matters, because the end of the held
 * bytes decides where a new group must start. Both save functions share one routine and differ
 * only in the buffer and record family they pass; the buffer is released afterwards and must be
 * allocated again.
 */
#include "ReferenceCaches.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CacheFile.h"
#include "quorfinancedata.h"
#include "quormemoryfactory.h"

ChunkAccumulator g_seedAccumulator;
ChunkAccumulator g_dividendAccumulator;

bool ChunkAccumulator::Allocate() {
    Release();
    m_block = quor_memory_malloc((long)kCapacity);
    m_count = 0;
    m_heldEnd = 0;
    return m_block != nullptr;
}

void ChunkAccumulator::Release() {
    quor_memory_release(m_block);
    m_block = nullptr;
    m_count = 0;
    m_heldEnd = 0;
}

bool ChunkAccumulator::Append(const void* data, size_t length) {
    // m_count stays within kCapacity, so this subtraction cannot wrap, whereas m_count + length
    // could.
    if (!m_block || length > kCapacity - m_count) return false;
    if (length) memcpy(m_block + m_count, data, length);
    m_count += length;
    m_heldEnd = m_count;
    return true;
}

bool ChunkAccumulator::AppendInflated(const char* packed, size_t length) {
    if (!m_block) return false;
    uLongf room = (uLongf)std::min(kMaxInflatedPart, kCapacity - m_count);
    if (uncompress(reinterpret_cast<Bytef*>(m_block + m_count), &room, reinterpret_cast<const Bytef*>(packed),
                   (uLong)length) != Z_OK)
        return false;
    // uncompress has put the real size into room. A failed part returns before this line, so
    // whatever it wrote lies past the count and the next append overwrites it. m_heldEnd stays
    // where it is, which marks these bytes as server data.
    m_count += room;
    return true;
}

namespace {

struct RecordFamily {
    const wchar_t* file;
    size_t recordSize;
    void (*store)(const char* records, int count);
};

void StoreSeeds(const char* records, int count) {
    if (!_dataFinance) return;
    auto* seeds = reinterpret_cast<const tagStockSeedData*>(records);
    _dataFinance->setStockSeed(seeds, count);
    _dataFinance->setStockSeed2(seeds, count);
}

void StoreDividends(const char* records, int count) {
    if (_dataFinance) _dataFinance->setDividendData(reinterpret_cast<const tagStockDividendData*>(records), count);
}

// Both records start with an i32 market and a 15-byte code. The key is the code first and then
// the market: the file is rewritten in ascending code order, and one code listed by two markets
// (SH 000001 the index, SZ 000001 a stock) keeps both groups instead of one replacing the other.
bool InstrumentOf(const char* record, std::pair<std::string, int32_t>& out) {
    int32_t market;
    memcpy(&market, record, 4);
    const size_t n = strnlen(record + 4, 15);
    // A length of 15 means that no terminator was found within the field.
    if (market < 0 || market > 29 || n == 0 || n == 15) return false;
    out = {std::string(record + 4, n), market};
    return true;
}

int SaveGathered(ChunkAccumulator& gathered, const RecordFamily& family, uint32_t version) {
    const std::wstring path = homePath(family.file);
    if (gathered.size() % family.recordSize != 0) {
        gathered.Release();
        writeCacheFile(path, std::string());
        return -2;
    }
    // Consecutive records of one instrument form its group; the group is sized to what arrived.
    std::map<std::pair<std::string, int32_t>, std::string> groups;
    std::pair<std::string, int32_t> current, instrument;
    std::string group;
    auto finish = [&] {
        if (group.empty()) return;
        family.store(group.data(), (int)(group.size() / family.recordSize));
        groups[current] = std::move(group);
        group.clear();
    };
    for (size_t off = 0; off < gathered.size(); off += family.recordSize) {
        const char* record = gathered.data() + off;
        if (!InstrumentOf(record, instrument)) continue;
        // With held records A, A and server records A, B, the held pair is closed at heldEnd, so
        // the single server A replaces it in the map. Without that test the three A records would
        // merge into one group.
        if (!group.empty() && (instrument != current || off == gathered.heldEnd())) finish();
        current = instrument;
        group.append(record, family.recordSize);
    }
    finish();
    gathered.Release();

    std::string file;
    AppendU32(file, version);
    for (const auto& entry : groups) file += entry.second;
    return writeCacheFile(path, file) ? 0 : -1;
}

const RecordFamily kSeeds = {L"cache\\stockseed.cache", sizeof(tagStockSeedData), &StoreSeeds};
const RecordFamily kDividends = {L"cache\\stockdividend.cache", sizeof(tagStockDividendData), &StoreDividends};

}  // namespace

int saveStockSeedCache(uint32_t version) { return SaveGathered(g_seedAccumulator, kSeeds, version); }
int saveStockDividendCache(uint32_t version) { return SaveGathered(g_dividendAccumulator, kDividends, version); }
