// The readers of the server's answers over bytes: every stated length and count is held against
// the bytes that came.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ServerReplies.h"

namespace {

std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// A file chunk: status, name, total size, offset, more, byte count, bytes.
std::string FileChunk(uint32_t status, uint32_t total, uint32_t offset, bool more, const std::string& bytes,
                      uint32_t stated = 0xFFFFFFFF) {
    // The bytes start at 145 = 4 + 128 + 4 + 4 + 1 + 4. Unless a different count is passed in
    // stated, the true one is written; 0xFFFFFFFF is the marker for that and so cannot itself be
    // stated.
    return U32(status) + std::string(128, 'n') + U32(total) + U32(offset) + std::string(1, more ? 1 : 0) +
           U32(stated == 0xFFFFFFFF ? (uint32_t)bytes.size() : stated) + bytes;
}

}  // namespace

TEST(ServerReplies, ReferenceChunkLengthStaysInsideTheChunk) {
    // The head is 9 bytes, so the first chunk has 9 + 3 = 12. A stated 0xFFFFFFFF plus 9 would
    // wrap to 8 in 32 bits and look as if it fitted into those 12.
    struct Case {
        std::string chunk;
        bool ok;
    } cases[] = {
        {U32(7) + std::string(1, 1) + U32(3) + "abc", true},
        {U32(7) + std::string(1, 0) + U32(0), true},
        {U32(7) + std::string(1, 0) + U32(4) + "abc", false},            // one byte more than came
        {U32(7) + std::string(1, 0) + U32(0xFFFFFFFF) + "abc", false},   // would wrap a 32-bit sum
        {U32(7) + std::string(1, 0) + "\0\0\0", false},                  // shorter than the head
    };
    for (const Case& c : cases) {
        ReferenceChunk parsed;
        EXPECT_EQ(parseReferenceChunk(c.chunk.data(), c.chunk.size(), parsed), c.ok);
        if (c.ok) {
            EXPECT_EQ(parsed.version, 7u);
            // The parsed part points into the chunk and is no copy, so the chunk has to outlive
            // it.
            EXPECT_EQ(parsed.packed, c.chunk.data() + kReferenceChunkHead);
            EXPECT_EQ(kReferenceChunkHead + parsed.length, c.chunk.size());
        }
    }
}

TEST(ServerReplies, FileChunksComeInOrderWithinTheAnnouncedSize) {
    // The good pair puts "cde" at offset 2, right after the 2 bytes held. Each other failing case
    // breaks one rule: the gap starts at 3 with 2 bytes held, four bytes come for a size of 3, or
    // 101 bytes are announced against a capacity of 100.
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        size_t capacity;
        bool complete;
    } cases[] = {
        {"two chunks", {FileChunk(0, 5, 0, true, "ab"), FileChunk(0, 5, 2, false, "cde")}, 100, true},
        {"empty file", {FileChunk(0, 0, 0, false, "")}, 100, true},
        {"over the capacity", {FileChunk(0, 101, 0, false, std::string(101, 'x'))}, 100, false},
        {"a gap", {FileChunk(0, 5, 0, true, "ab"), FileChunk(0, 5, 3, false, "de")}, 100, false},
        {"size changes", {FileChunk(0, 5, 0, true, "ab"), FileChunk(0, 6, 2, false, "cde")}, 100, false},
        {"past the size", {FileChunk(0, 3, 0, false, "abcd")}, 100, false},
        {"stated past the reply", {FileChunk(0, 5, 0, false, "ab", 5)}, 100, false},
        {"status", {FileChunk(8, 0, 0, false, "")}, 100, false},
        {"ends early", {FileChunk(0, 5, 0, false, "ab")}, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with other content, so a successful transfer also has to show that the old bytes
        // are gone, even for an empty file.
        std::string file = "old";
        FileChunkAssembly assembly(c.capacity, file);
        FileChunkAssembly::Step step = FileChunkAssembly::kMore;
        for (const std::string& chunk : c.chunks) {
            step = assembly.Add(chunk.data(), chunk.size());
            // Nothing may be added after a final or failed step, so the last step is the one
            // judged below.
            if (step != FileChunkAssembly::kMore) break;
        }
        // The last chunk having come is not enough: in "ends early" it carries 2 of the 5 bytes
        // announced, which must not count as a whole file.
        EXPECT_EQ(step != FileChunkAssembly::kFailed && assembly.complete(), c.complete);
        // Compared with as much of "abcde" as the file holds, so one line serves the five-byte
        // file and the empty one.
        if (c.complete) EXPECT_EQ(file, std::string("abcde").substr(0, file.size()));
    }
}

TEST(ServerReplies, HeadsRefuseWhatTheirHandlersCannotUse) {
    // Daily history: the code names a folder.
    std::string daily = U32(0) + std::string(24, '\0') + U32(3) + U32(1) + "bars";
    // The code field runs from 4 to 27, the bar count is at 28 and the data starts at 36, which
    // leaves the 4 packed bytes expected below.
    memcpy(&daily[4], "600000", 6);
    DailyHistoryHead head;
    EXPECT_TRUE(parseDailyHistoryHead(daily.data(), daily.size(), head));
    EXPECT_STREQ(head.code, "600000");
    EXPECT_EQ(head.packedBytes, 4u);
    std::string unsafe = daily;
    // As a folder name, ".." would lead to the parent folder, so a code like this must be refused
    // before a path is made from it.
    memcpy(&unsafe[4], "..\0", 3);
    EXPECT_FALSE(parseDailyHistoryHead(unsafe.data(), unsafe.size(), head));
    std::string many = daily;
    // One bar more than the maximum; the rest of the reply is unchanged and was accepted above.
    memcpy(&many[28], U32(kDailyBarsMax + 1).data(), 4);
    EXPECT_FALSE(parseDailyHistoryHead(many.data(), many.size(), head));

    // Serial: at most 50 windows, a terminated code, data inside the reply.
    std::string serial(kSerialHeadBytes + 2, '\0');
    // The code starts at 1, the window count is at 20 and the data length at 718. Two data bytes
    // follow the head, just what the length states.
    memcpy(&serial[1], "600000", 6);
    memcpy(&serial[20], U32(2).data(), 4);
    memcpy(&serial[718], U32(2).data(), 4);
    SerialHead s;
    EXPECT_TRUE(parseSerialHead(serial.data(), serial.size(), s));
    // The parsed length is that of the whole reply, head included, not the 2 data bytes.
    EXPECT_EQ(s.length, serial.size());
    EXPECT_EQ(s.windows, 2);
    std::string windows = serial;
    memcpy(&windows[20], U32(kSerialWindowsMax + 1).data(), 4);
    EXPECT_FALSE(parseSerialHead(windows.data(), windows.size(), s));
    std::string data = serial;
    // States 3 bytes where 2 came.
    memcpy(&data[718], U32(3).data(), 4);
    EXPECT_FALSE(parseSerialHead(data.data(), data.size(), s));
    std::string code = serial;
    // Fills bytes 1 to 15, leaving the code without a terminator.
    memset(&code[1], 'x', 15);
    EXPECT_FALSE(parseSerialHead(code.data(), code.size(), s));

    // Code list: counts a store takes.
    std::string list = std::string(1, 7) + std::string(1, 0) + U32(5) + U32(8191) + U32(10) + U32(1) + "p";
    CodeListHead l;
    ASSERT_TRUE(parseCodeListHead(list.data(), list.size(), l));
    EXPECT_TRUE(l.fits);
    // Byte 6 holds the capacity. 8191 fits and 8192 does not, yet the head still parses: too large
    // a list is reported through fits, while a bad market fails the parse itself.
    memcpy(&list[6], U32(8192).data(), 4);
    ASSERT_TRUE(parseCodeListHead(list.data(), list.size(), l));
    EXPECT_FALSE(l.fits);
    // Byte 0 is the market; 7 was accepted above with the same remaining bytes.
    list[0] = 30;
    EXPECT_FALSE(parseCodeListHead(list.data(), list.size(), l));
}

TEST(ServerReplies, MasterPartsWrittenReadBack) {
    MasterParts parts;
    parts.versionA = 1;
    parts.versionB = 2;
    parts.part1 = "first";
    parts.part2 = "second";
    const std::string image = joinMasterParts(parts);
    MasterParts again;
    ASSERT_TRUE(splitMasterParts(image.data(), image.size(), again));
    EXPECT_EQ(again.part1, "first");
    EXPECT_EQ(again.part2, "second");
    // The same image cut by one byte: the second part's stated length now runs past the end, so
    // the split is refused instead of returning "secon".
    EXPECT_FALSE(splitMasterParts(image.data(), image.size() - 1, again));
    uint32_t version = 0;
    std::string part;
    const std::string single = joinSinglePart(9, "zlib");
    ASSERT_TRUE(splitSinglePart(single.data(), single.size(), version, part));
    EXPECT_EQ(version, 9u);
    EXPECT_EQ(part, "zlib");
    // The single-part form keeps the same rule: its stated 4 bytes no longer fit once one is
    // missing.
    EXPECT_FALSE(splitSinglePart(single.data(), single.size() - 1, version, part));
}
