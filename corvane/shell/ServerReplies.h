#pragma once
// Readers of the server's answers over the bytes as they came: no window, file, socket or store
// is touched here, so each reader can be driven with arbitrary bytes. Every length, count and
// offset the server states is checked against the bytes it sent before it is used; a reader that
// returns false has found the answer unusable and the caller drops it as it always did.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr int kReplyMarketSlots = 30;   // market ids 0..29, as the stores hold them

// ---- pushed payloads -------------------------------------------------------------------------------
// 0x20002 / 0x20015: u32 count, u32 L, items; 0x20003 / 0x20016: u32 L, items. The item area ends at
// L or at the block's end, whichever comes first.
struct PayloadItems {
    const unsigned char* begin = nullptr;
    size_t length = 0;
};
bool findPayloadItems(const char* payload, size_t size, bool withCount, PayloadItems& area);

// One item: its index word (bits 4-12 body length, 14-18 market, 19-31 code-list position) and the
// bytes it declares. False when the item runs past the end of the area (offset < area.length).
struct PayloadItem {
    const unsigned char* at = nullptr;
    size_t length = 0;
    uint32_t word = 0;
    int market = 0;
    int position = 0;
    size_t body = 0;
};
bool payloadItemAt(const PayloadItems& area, size_t offset, PayloadItem& item);

// ---- chunked reference data ------------------------------------------------------------------------
// {u32 version, u8 more, u32 packed length, zlib bytes}. False when shorter than the head or the
// packed length runs past the chunk.
constexpr size_t kReferenceChunkHead = 9;
struct ReferenceChunk {
    uint32_t version = 0;
    bool more = false;
    const char* packed = nullptr;
    uint32_t length = 0;
};
bool parseReferenceChunk(const char* chunk, size_t size, ReferenceChunk& out);

// Master codes (reply and cache file): u32 version A, u32 version B, u32 length 1, u32 length 2,
// then the two zlib parts. False when the lengths do not fit in the bytes.
struct MasterParts {
    uint32_t versionA = 0, versionB = 0;
    std::string part1, part2;
};
bool splitMasterParts(const char* data, size_t size, MasterParts& out);
// The same layout written (what splitMasterParts reads back).
std::string joinMasterParts(const MasterParts& parts);
// One length-prefixed zlib part (finance base): {u32 version, u32 length, bytes}.
bool splitSinglePart(const char* data, size_t size, uint32_t& version, std::string& part);
std::string joinSinglePart(uint32_t version, const std::string& part);
// A zlib part unpacked into at most `limit` bytes; false when it does not inflate within that.
bool inflatePart(const char* packed, size_t length, size_t limit, std::string& out);
// Index components (42-byte records led by the index code): the runs of one code in order, each
// as its code and its records. Records without a terminated code are passed over.
constexpr size_t kComponentRecordBytes = 42;
std::vector<std::pair<std::string, std::string>> componentRuns(const char* records, size_t size);

// ---- code list -------------------------------------------------------------------------------------
// The head: u8 market, u8 incremental, u32 version, u32 capacity, u32 count, u32 records (non-zero),
// then the packed records from byte 18. False when shorter than the head, without records or of a
// market beyond the slots. `fits` tells whether the counts are ones a store can take.
struct CodeListHead {
    int market = 0;
    bool full = false;
    uint32_t version = 0, capacity = 0, count = 0;
    bool fits = false;
    const char* packed = nullptr;
    size_t packedBytes = 0;
};
constexpr uint32_t kCodeListCapacityMax = 8191;   // positions fit the 13-bit locators
bool parseCodeListHead(const char* reply, size_t size, CodeListHead& out);

// ---- daily history ---------------------------------------------------------------------------------
// i32 market, code[24] (at most 15 taken), u32 count at 28, u32 flag at 32, packed bars from 36.
// False when short, flagged empty, without bars, with more bars than ever served, or with a code
// that is not a plain file name.
constexpr uint32_t kDailyBarsMax = 20000;
struct DailyHistoryHead {
    int32_t market = 0;
    char code[16] = {};
    uint32_t count = 0;
    const unsigned char* packed = nullptr;
    size_t packedBytes = 0;
};
bool parseDailyHistoryHead(const char* reply, size_t size, DailyHistoryHead& out);

// ---- serial answers --------------------------------------------------------------------------------
// u8 market, code[15], i32 version at 16, i32 window count at 20, window words from 24, the snapshot
// at 224, u8 more at 717, u32 data length at 718, data from 722. False when short, the data runs
// past the reply, the market is beyond the slots, the window count is not 0..50 or the code is not
// terminated.
constexpr size_t kSerialHeadBytes = 722;
constexpr int kSerialWindowsMax = 50;
struct SerialHead {
    int market = 0;
    char code[16] = {};
    int32_t version = 0;
    int32_t windows = 0;
    uint32_t windowWords[kSerialWindowsMax] = {};
    bool last = false;
    size_t length = 0;   // head and data
};
bool parseSerialHead(const char* reply, size_t size, SerialHead& out);

// ---- keep-alive (market init) ----------------------------------------------------------------------
// u32 program version, u32 code-list version per market from 4, u32 trading seconds per market from
// 124, u32 server time (seconds since 1970, UTC) at 256. False when shorter than 260 bytes.
struct KeepAliveReply {
    uint32_t programVersion = 0;
    uint32_t marketVersions[kReplyMarketSlots] = {};
    uint32_t tradeSeconds[kReplyMarketSlots] = {};
    uint32_t serverSeconds = 0;
};
bool parseKeepAlive(const char* reply, size_t size, KeepAliveReply& out);

// ---- login reply -----------------------------------------------------------------------------------
// u32 status, u32 program version, u32 code-list version per market from 8, u32 trading seconds
// per market from 128, the service phone (20 bytes) at 248, the user text (200 bytes, "...:level")
// at 308, u32 updater version at 521, u32 data version at 525. False when shorter than 557 bytes.
struct LoginReplyFields {
    uint32_t status = 0;
    uint32_t programVersion = 0;
    uint32_t marketVersions[kReplyMarketSlots] = {};
    uint32_t tradeSeconds[kReplyMarketSlots] = {};
    const char* servicePhone = nullptr;   // kLoginServicePhoneBytes, not always terminated
    int userLevel = 0;
    uint32_t updaterVersion = 0;
    uint32_t dataVersion = 0;
};
constexpr size_t kLoginServicePhoneBytes = 20;
bool parseLoginReply(const char* reply, size_t size, LoginReplyFields& out);
// The number after the first ":" of a text field (the whole text when there is none).
int userLevelOf(const char* text, size_t bytes);

// ---- upgrade ---------------------------------------------------------------------------------------
// The list answer: u32 text length, then "key,name,version,file;..." . False without text or when
// the length runs past the answer.
bool upgradeListText(const char* reply, size_t size, std::string& text);
struct UpgradeEntry {
    std::string key, displayName, version, fileName;
};
// Entries with exactly four fields; the others are ignored.
std::vector<UpgradeEntry> parseUpgradeList(const std::string& text);

// File chunks: u32 status, name[128], u32 file size at 132, u32 offset at 136, u8 more at 140,
// u32 byte count at 141, bytes from 145. The chunks of one file come in order, within the size
// the first announced, the reply itself and `capacity`.
constexpr size_t kFileChunkHead = 145;
class FileChunkAssembly {
public:
    enum Step { kFailed, kMore, kLast };
    // `out` receives the file; it is cleared first.
    FileChunkAssembly(size_t capacity, std::string& out) : m_capacity(capacity), m_out(out) { m_out.clear(); }
    // One chunk of at least kFileChunkHead bytes.
    Step Add(const char* reply, size_t length);
    // Every byte the first chunk announced has come.
    bool complete() const { return m_started && m_received == m_total; }

private:
    size_t m_capacity;
    std::string& m_out;
    size_t m_received = 0, m_total = 0;
    bool m_started = false;
};
