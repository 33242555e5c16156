/*
 * Checks the day-slot file functions and the folder search against real files, in a temporary
 * folder that each test makes for itself. The day-slot tests write blocks with
 * quorCacheDataForPersistent, or build damaged files byte by byte, then compare both the raw bytes
 * and what the Read helper returns. The expected layout is two 4-byte years, a table of start and
 * end offsets with 31 entries per month, then the data blocks, where new ones are appended. Steps
 * within a test build on each other: an offset expected later depends on the blocks written before
 * it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quormathbase.h"
#include "testkit.h"

namespace {

// Copies the four bytes out, so `at` needs no alignment. There is no bounds check: at + 4 must not
// exceed the size, which is why the layout test asserts the file size first.
uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// ASSERT_TRUE needs a void function and returns from this helper only; after a failure here the
// calling test still runs on.
void WriteBytes(const std::wstring& path, const std::string& bytes) {
    quor::unique_file f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f);
    DWORD done = 0;
    ASSERT_TRUE(::WriteFile(f.get(), bytes.data(), (DWORD)bytes.size(), &done, nullptr));
}

// `length` goes in as the capacity and comes back as the number of bytes delivered. The callers
// expect an empty string after a failure, so a failing call has to set it to 0. The eight extra
// 0x5A bytes reveal a write past the stated capacity.
std::string Read(const std::wstring& file, int date, int capacity, int* result) {
    std::string buffer(capacity + 8, '\x5A');
    int length = capacity;
    *result = quorReadDataFromPersistent(file.c_str(), date, buffer.data(), &length);
    EXPECT_EQ(buffer.substr(capacity), std::string(8, '\x5A')) << "nothing past the capacity";
    return buffer.substr(0, length);
}

TEST(DaySlotFile, LayoutOfANewFile) {
    testkit::TempHome home;
    const std::wstring file = home.File(L"2024.slot");
    std::vector<uint8_t> header(kDaySlotTemplateBytes, 0);
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20240315, header.data(), "hello", 5), 1);
    const std::string bytes = testkit::ReadFileBytes(file);
    // Slot n lies at byte n x 8, because numbering starts at 1 and the two years fill the first
    // eight bytes. The table ends after slot 372 at 8 + 372 x 8 = 2984, where the first block
    // starts; five bytes of data make 2989. The end offset is exclusive.
    ASSERT_EQ(bytes.size(), 2989u);
    EXPECT_EQ(U32(bytes, 0), 2024u);
    EXPECT_EQ(U32(bytes, 4), 2024u);
    EXPECT_EQ(U32(bytes, 616), 2984u);   // slot 77 = (3 - 1) x 31 + 15
    EXPECT_EQ(U32(bytes, 620), 2989u);
    EXPECT_EQ(bytes.substr(2984), "hello");
    // Apart from the one slot written, the whole table must be zero, since a zero pair is how a
    // day without data is told apart.
    for (size_t at = 8; at < 2984; at += 4) {
        if (at != 616 && at != 620) {
            ASSERT_EQ(U32(bytes, at), 0u) << at;
        }
    }

    int result = 0;
    EXPECT_EQ(Read(file, 20240315, 64, &result), "hello");
    EXPECT_EQ(result, 1);
    // A day of the same year without data: success with nothing; another year: failure.
    EXPECT_EQ(Read(file, 20240316, 64, &result), "");
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Read(file, 20250315, 64, &result), "");
    EXPECT_EQ(result, 0);

    // Written again: a new block at the end, the slot pointed at it.
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20240315, nullptr, "second!", 7), 1);
    const std::string again = testkit::ReadFileBytes(file);
    // The old block stays in place as dead bytes: 2989 + 7 = 2996. Only the slot's two offsets
    // move.
    ASSERT_EQ(again.size(), 2996u);
    EXPECT_EQ(U32(again, 616), 2989u);
    EXPECT_EQ(U32(again, 620), 2996u);
    EXPECT_EQ(Read(file, 20240315, 64, &result), "second!");
    EXPECT_EQ(result, 1);
    // The last slot of the year and an empty block.
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20241231, nullptr, nullptr, 0), 1);
    EXPECT_EQ(Read(file, 20241231, 64, &result), "");
    EXPECT_EQ(result, 1);
    // 31 December is slot 11 x 31 + 31 = 372, at byte 2976. Even an empty block gets the file's
    // end as its start offset, so its slot differs from one never written.
    EXPECT_EQ(U32(testkit::ReadFileBytes(file), 2976), 2996u);
}

TEST(DaySlotFile, RefusesBadDatesAndForeignFiles) {
    testkit::TempHome home;
    const std::wstring file = home.File(L"2024.slot");
    ASSERT_EQ(quorCacheDataForPersistent(file.c_str(), 20240101, nullptr, "a", 1), 1);
    const std::string before = testkit::ReadFileBytes(file);
    // Covers month 13, month 0, day 0, day 32, dates without a usable year, a negative date, and a
    // valid date whose year is not the one in the file's header.
    for (int date : {20241301, 20240001, 20240100, 20240132, 0, 101, -20240101, 20250101}) {
        EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), date, nullptr, "bad", 3), 0) << date;
        int result = 1;
        Read(file, date, 16, &result);
        EXPECT_EQ(result, 0) << date;
    }
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20240102, nullptr, "bad", -1), 0);
    EXPECT_EQ(testkit::ReadFileBytes(file), before) << "nothing written";

    // A block larger than the caller's buffer is not read.
    ASSERT_EQ(quorCacheDataForPersistent(file.c_str(), 20240105, nullptr, "0123456789", 10), 1);
    int result = 1;
    // The limit is exact: ten bytes fail with a capacity of 9 and fit in 10, with no room asked
    // for a terminator.
    EXPECT_EQ(Read(file, 20240105, 9, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Read(file, 20240105, 10, &result), "0123456789");

    // A file that cannot be created gives -1, which callers can tell from the 0 of a refused
    // request. Here the parent folder does not exist.
    EXPECT_EQ(quorCacheDataForPersistent(home.File(L"missing\\x.slot").c_str(), 20240101, nullptr, "a", 1), -1);
    // A refused date creates no file.
    EXPECT_EQ(quorCacheDataForPersistent(home.File(L"new.slot").c_str(), 20241301, nullptr, "a", 1), 0);
    EXPECT_EQ(::GetFileAttributesW(home.File(L"new.slot").c_str()), INVALID_FILE_ATTRIBUTES);
    Read(home.File(L"none.slot"), 20240101, 4, &result);
    EXPECT_EQ(result, 0);
}

TEST(DaySlotFile, DamagedFiles) {
    testkit::TempHome home;
    const std::wstring file = home.File(L"2024.slot");
    int result = 1;
    // A header cut short counts as damaged, not as a fresh file.
    std::string shortHeader(100, '\0');
    const int32_t year = 2024;
    std::memcpy(&shortHeader[0], &year, 4);
    WriteBytes(file, shortHeader);
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20240101, nullptr, "a", 1), 0);
    EXPECT_EQ(testkit::ReadFileBytes(file), shortHeader);
    Read(file, 20240101, 4, &result);
    EXPECT_EQ(result, 0);

    // Slots with one offset zero, an end before the start, or a block past the file's end.
    std::string bytes(kDaySlotHeaderBytes, '\0');
    std::memcpy(&bytes[0], &year, 4);
    std::memcpy(&bytes[4], &year, 4);
    const uint32_t oneZero[2] = {2984, 0}, backwards[2] = {2990, 2985}, beyond[2] = {2984, 9000};
    // Slots 1 to 3 belong to 1, 2 and 3 January, the dates read below. With the three data bytes
    // the file is 2987 bytes long, so an end of 9000 lies beyond it.
    std::memcpy(&bytes[1 * 8], oneZero, 8);
    std::memcpy(&bytes[2 * 8], backwards, 8);
    std::memcpy(&bytes[3 * 8], beyond, 8);
    bytes += "xyz";
    WriteBytes(file, bytes);
    for (int date : {20240101, 20240102, 20240103}) {
        // The third slot claims 9000 - 2984 = 6016 bytes. A capacity of 10000 would hold them, so
        // the failure must come from the check against the file and not from a small buffer.
        Read(file, date, 10000, &result);
        EXPECT_EQ(result, 0) << date;
    }
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20240101, nullptr, "a", 1), 0);
    EXPECT_EQ(testkit::ReadFileBytes(file), bytes);
    // A damaged slot does not stop other days.
    EXPECT_EQ(quorCacheDataForPersistent(file.c_str(), 20240104, nullptr, "ok", 2), 1);
    EXPECT_EQ(Read(file, 20240104, 4, &result), "ok");
}

// A character may take two bytes in the ANSI code page, hence the doubled buffer. The length of -1
// makes the conversion include the terminator, which the string constructor relies on.
std::string Ansi(const std::wstring& wide) {
    char buffer[MAX_PATH * 2];
    const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer) : std::string();
}

// A subfolder is entered only if its own name matches the pattern, and the files inside are
// filtered again. So trading_in.day is found, while skip.txt and plain\trading_no.day are not. The
// results are bare file names without their folder.
TEST(DirFiles, MatchesThroughMatchingFolders) {
    testkit::TempHome home;
    for (const wchar_t* name : {L"trading2024.day", L"tradingx.day", L"other.txt"}) WriteBytes(home.File(name), "x");
    ASSERT_TRUE(::CreateDirectoryW(home.File(L"trading_sub.day").c_str(), nullptr));
    WriteBytes(home.File(L"trading_sub.day\\trading_in.day"), "x");
    WriteBytes(home.File(L"trading_sub.day\\skip.txt"), "x");
    ASSERT_TRUE(::CreateDirectoryW(home.File(L"plain").c_str(), nullptr));
    WriteBytes(home.File(L"plain\\trading_no.day"), "x");
    // A folder with more attributes than "directory" is still a folder.
    ASSERT_TRUE(::CreateDirectoryW(home.File(L"trading_ro.day").c_str(), nullptr));
    WriteBytes(home.File(L"trading_ro.day\\trading_deep.day"), "x");
    ::SetFileAttributesW(home.File(L"trading_ro.day").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);

    std::string folder = Ansi(home.path());
    folder.pop_back();   // no trailing backslash
    std::vector<std::string> names;
    EXPECT_EQ(get_dir_files(folder.c_str(), "trading*.day", names), 1);
    // The order in which a folder lists its entries is not fixed, so the names are sorted before
    // the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"trading2024.day", "trading_deep.day", "trading_in.day", "tradingx.day"}));

    names.clear();
    EXPECT_EQ(get_dir_files(folder.c_str(), "nothing*.day", names), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(get_dir_files((folder + "\\plain\\missing").c_str(), "*", names), 0);
    EXPECT_TRUE(names.empty());
    // A search path over 260 characters is refused instead of cut.
    const std::string tooLong = folder + "\\" + std::string(260, 'a');
    EXPECT_EQ(get_dir_files(tooLong.c_str(), "*", names), 0);
    EXPECT_TRUE(names.empty());
}

}  // namespace
