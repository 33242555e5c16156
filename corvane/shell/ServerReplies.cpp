/*
 * Turns raw reply bytes into structs and strings, comparing the declared lengths with the bytes at
 * hand before anything is copied or pointed to. Packed data is handed out as a pointer into the
 * reply, so the reply must outlive the parsed head until the data is unpacked. The parsers keep no
 * state between calls; only FileChunkAssembly does, joining a file from chunks that must arrive in
 * order. A parser that returns false may already have filled some fields, so its output counts
 * only after true.
 */
#include "ServerReplies.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "quorpathcheck.h"
#include "quorrecords.h"
#include "quorzipunit.h"

namespace {

// Copies instead of casting because some fields sit at unaligned offsets, such as chunk + 5. The
// value takes the machine's byte order, little-endian on Windows.
uint32_t U32(const char* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
void AppendLE32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// Keeps empty pieces: "a,,b" gives three, and an empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

}  // namespace

bool findPayloadItems(const char* payload, size_t size, bool withCount, PayloadItems& area) {
    // With a count, the length word is at offset 4 and the items start at 8; without one, they are
    // at 0 and 4.
    const size_t head = withCount ? 8 : 4;
    if (!payload || size < head) return false;
    const uint32_t declared = U32(payload + head - 4);
    area.begin = reinterpret_cast<const unsigned char*>(payload + head);
    // An overlong declared length is cut rather than refused: a 20-byte payload with a count
    // yields at most 12 bytes of items.
    area.length = declared < size - head ? declared : size - head;
    return true;
}

bool payloadItemAt(const PayloadItems& area, size_t offset, PayloadItem& item) {
    if (offset >= area.length) return false;
    const int32_t length = zip_item_length(area.begin + offset, area.length - offset);
    // Refused before item is written, so a false return leaves the caller's item as it was.
    if (length < 0) return false;
    item.at = area.begin + offset;
    item.length = (size_t)length;
    memcpy(&item.word, item.at, 4);
    item.body = HeaderBodyLength(item.word);
    item.market = (int)HeaderMarket(item.word);
    item.position = (int)HeaderListPos(item.word);
    return true;
}

bool parseReferenceChunk(const char* chunk, size_t size, ReferenceChunk& out) {
    // The order of the tests matters: the size must cover the head before the length is read and
    // before the unsigned subtraction, which would wrap on a shorter chunk.
    if (!chunk || size < kReferenceChunkHead || U32(chunk + 5) > size - kReferenceChunkHead) return false;
    out.version = U32(chunk);
    out.more = chunk[4] != 0;
    out.length = U32(chunk + 5);
    out.packed = chunk + kReferenceChunkHead;
    return true;
}

bool splitMasterParts(const char* data, size_t size, MasterParts& out) {
    if (!data || size < 16) return false;
    const uint32_t l1 = U32(data + 8), l2 = U32(data + 12);
    // Subtracts step by step because l1 + l2 could wrap in 32 bits. With size 100 and l1 60, l2
    // may be at most 24.
    if (l1 > size - 16 || l2 > size - 16 - l1) return false;
    out.versionA = U32(data);
    out.versionB = U32(data + 4);
    out.part1.assign(data + 16, l1);
    out.part2.assign(data + 16 + l1, l2);
    return true;
}

// Writes the layout that splitMasterParts reads back: both versions, both lengths, then the parts
// without terminators.
std::string joinMasterParts(const MasterParts& parts) {
    std::string out;
    AppendLE32(out, parts.versionA);
    AppendLE32(out, parts.versionB);
    AppendLE32(out, (uint32_t)parts.part1.size());
    AppendLE32(out, (uint32_t)parts.part2.size());
    return out + parts.part1 + parts.part2;
}

std::string joinSinglePart(uint32_t version, const std::string& part) {
    std::string out;
    AppendLE32(out, version);
    AppendLE32(out, (uint32_t)part.size());
    return out + part;
}

bool splitSinglePart(const char* data, size_t size, uint32_t& version, std::string& part) {
    if (!data || size < 8) return false;
    const uint32_t length = U32(data + 4);
    if (length > size - 8) return false;
    version = U32(data);
    part.assign(data + 8, length);
    return true;
}

bool inflatePart(const char* packed, size_t length, size_t limit, std::string& out) {
    // The string serves as the output buffer at its full limit and is cut to the real size
    // afterwards. Data that unpacks to more than limit makes uncompress fail, and out then holds
    // nothing usable.
    out.resize(limit);
    uLongf size = (uLongf)out.size();
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(packed), (uLong)length) != Z_OK)
        return false;
    out.resize(size);
    return true;
}

// Groups neighbouring records only: codes A, A, B, A give three runs, with A appearing twice. A
// record skipped for its code does not end the current run, and a tail shorter than one record is
// dropped.
std::vector<std::pair<std::string, std::string>> componentRuns(const char* records, size_t size) {
    std::vector<std::pair<std::string, std::string>> runs;
    std::string code, run;
    for (size_t off = 0; off + kComponentRecordBytes <= size; off += kComponentRecordBytes) {
        const char* record = records + off;
        const size_t n = strnlen(record, kComponentRecordBytes);
        if (n == 0 || n == kComponentRecordBytes) continue;   // no terminated index code
        const std::string recordCode(record, n);
        if (!run.empty() && recordCode != code) {
            runs.emplace_back(code, run);
            run.clear();
        }
        code = recordCode;
        run.append(record, kComponentRecordBytes);
    }
    // The last run has no following code to close it.
    if (!run.empty()) runs.emplace_back(code, run);
    return runs;
}

bool parseCodeListHead(const char* reply, size_t size, CodeListHead& out) {
    // The least size is the 18-byte head plus one packed byte.
    constexpr size_t kHead = 19, kPackedAt = 18;
    if (!reply || size < kHead || U32(reply + 14) == 0) return false;
    out.market = (uint8_t)reply[0];
    if (out.market >= kReplyMarketSlots) return false;
    out.full = reply[1] == 0;
    out.version = U32(reply + 2);
    out.capacity = U32(reply + 6);
    out.count = U32(reply + 10);
    // Counts that do not fit still return true, with market and version filled in, so the caller
    // must test fits before unpacking.
    out.fits = out.count <= out.capacity && out.capacity <= kCodeListCapacityMax;
    out.packed = reply + kPackedAt;
    out.packedBytes = size - kPackedAt;
    return true;
}

bool parseDailyHistoryHead(const char* reply, size_t size, DailyHistoryHead& out) {
    if (!reply || size < 36) return false;
    out.market = (int32_t)U32(reply);
    out.count = U32(reply + 28);
    memset(out.code, 0, sizeof out.code);
    // The copy stops at the terminator or after 15 bytes, and what follows in the array stays
    // zero.
    memcpy(out.code, reply + 4, strnlen(reply + 4, 15));
    if (U32(reply + 32) == 0 || out.count == 0 || out.count > kDailyBarsMax || !quorIsSafePathName(out.code)) return false;
    out.packed = reinterpret_cast<const unsigned char*>(reply + 36);
    out.packedBytes = size - 36;
    return true;
}

bool parseSerialHead(const char* reply, size_t size, SerialHead& out) {
    if (!reply || size < kSerialHeadBytes) return false;
    const uint32_t data = U32(reply + 718);
    out.market = (uint8_t)reply[0];
    out.windows = (int32_t)U32(reply + 20);
    // The window count is bounded here, before the loop below uses it to fill windowWords. A code
    // with no terminator within its 15 bytes is refused.
    if (data > size - kSerialHeadBytes || out.market >= kReplyMarketSlots || out.windows < 0 ||
        out.windows > kSerialWindowsMax || strnlen(reply + 1, 15) == 15)
        return false;
    memset(out.code, 0, sizeof out.code);
    memcpy(out.code, reply + 1, 15);
    out.version = (int32_t)U32(reply + 16);
    for (int32_t i = 0; i < out.windows; ++i) out.windowWords[i] = U32(reply + 24 + 4 * i);
    out.last = reply[717] == 0;
    // Covers head and data only, so it can be less than size when the reply has trailing bytes.
    out.length = kSerialHeadBytes + data;
    return true;
}

bool parseKeepAlive(const char* reply, size_t size, KeepAliveReply& out) {
    if (!reply || size < 260) return false;
    out.programVersion = U32(reply);
    for (int m = 0; m < kReplyMarketSlots; ++m) {
        // The two tables start 120 bytes apart, room for 30 four-byte slots: market 1 has its
        // version at 8 and its trade seconds at 128.
        out.marketVersions[m] = U32(reply + 4 + 4 * m);
        out.tradeSeconds[m] = U32(reply + 124 + 4 * m);
    }
    out.serverSeconds = U32(reply + 256);
    return true;
}

// Takes the number after the first colon, or the whole text when there is none: "x:3" gives 3, "5"
// gives 5, and text without a leading number gives 0. The text need not be terminated within
// bytes.
int userLevelOf(const char* text, size_t bytes) {
    const std::string s(text, strnlen(text, bytes));
    const size_t colon = s.find(':');
    return atoi(colon == std::string::npos ? s.c_str() : s.c_str() + colon + 1);
}

bool parseLoginReply(const char* reply, size_t size, LoginReplyFields& out) {
    if (!reply || size < 557) return false;
    out.status = U32(reply);
    out.programVersion = U32(reply + 4);
    for (int m = 0; m < kReplyMarketSlots; ++m) {
        out.marketVersions[m] = U32(reply + 8 + 4 * m);
        out.tradeSeconds[m] = U32(reply + 128 + 4 * m);
    }
    out.servicePhone = reply + 248;
    out.userLevel = userLevelOf(reply + 308, 200);
    out.updaterVersion = U32(reply + 521);
    out.dataVersion = U32(reply + 525);
    return true;
}

bool upgradeListText(const char* reply, size_t size, std::string& text) {
    if (!reply || size < 4) return false;
    const uint32_t textBytes = U32(reply);
    // An empty list counts as failure; bytes after the declared text are ignored.
    if (textBytes == 0 || textBytes > size - 4) return false;
    text.assign(reply + 4, textBytes);
    return true;
}

std::vector<UpgradeEntry> parseUpgradeList(const std::string& text) {
    std::vector<UpgradeEntry> entries;
    for (const std::string& entry : Split(text, ';')) {
        const std::vector<std::string> f = Split(entry, ',');
        // Skipping other field counts also drops the empty piece after a closing semicolon:
        // "a,b,c,d;" gives one entry.
        if (f.size() == 4) entries.push_back({f[0], f[1], f[2], f[3]});
    }
    return entries;
}

// The first chunk fixes the file size and every later one must repeat it. Each offset must equal
// the bytes received so far: after 60 bytes of a 100-byte file, the next chunk must start at 60
// and carry at most 40. A repeated or skipped chunk therefore fails, and a failed chunk adds
// nothing.
FileChunkAssembly::Step FileChunkAssembly::Add(const char* reply, size_t length) {
    if (!reply || length < kFileChunkHead) return kFailed;
    const uint32_t status = U32(reply), size = U32(reply + 132), offset = U32(reply + 136), bytes = U32(reply + 141);
    const bool more = reply[140] != 0;
    if (!m_started) {
        // Checked before the buffer is allocated, so the announced size cannot claim more memory
        // than the capacity.
        if (size > m_capacity) return kFailed;
        m_total = size;
        m_out.assign(m_total, '\0');
        m_started = true;
    }
    if (status != 0 || offset != m_received || size != m_total || bytes > length - kFileChunkHead ||
        bytes > m_total - m_received)
        return kFailed;
    if (bytes) memcpy(&m_out[m_received], reply + kFileChunkHead, bytes);
    m_received += bytes;
    return more ? kMore : kLast;
}
