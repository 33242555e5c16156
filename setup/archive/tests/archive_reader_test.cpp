// The archive reader against archives built here: ordinary ones, and hostile ones whose names,
// extra fields and checksums try to write outside the target or leave broken files behind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ArchiveReader.h"
#include "KitUnpack.h"
#include "ZipBuilder.h"
#include "testkit.h"

namespace {

// Walks the folder recursively and returns paths relative to the first call's folder. Folders end
// in a backslash, so an empty folder still shows up and cannot be mistaken for a file. A folder
// that cannot be listed gives an empty set, just as an empty one does.
std::set<std::wstring> ListTree(const std::wstring& folder, const std::wstring& prefix = L"") {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = found.cFileName;
        // Following these two would recurse into the same folder or its parent without end.
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            names.insert(prefix + name + L"\\");
            for (const auto& inner : ListTree(folder + L"\\" + name, prefix + name + L"\\")) names.insert(inner);
        } else {
            names.insert(prefix + name);
        }
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

ULONGLONG Ticks(const FILETIME& ft) { return ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime; }
// FILETIME counts 100-nanosecond steps from 1601, Unix time counts seconds from 1970. For
// 1600000000 the sum is 16000000000000000 + 116444736000000000 = 132444736000000000, which is then
// split into two 32-bit halves.
FILETIME FromUnix(long long seconds) {
    ULONGLONG t = (ULONGLONG)(seconds * 10000000LL + 116444736000000000LL);
    return FILETIME{(DWORD)t, (DWORD)(t >> 32)};
}

// Frees the handle when the test leaves its scope, including the early return of a failed ASSERT.
// A failed open leaves handle null, which freeArchive accepts, so each test checks it first.
struct OpenArchive {
    explicit OpenArchive(const std::wstring& path) : handle(openArchive(path.c_str())) {}
    ~OpenArchive() { freeArchive(handle); }
    ArchiveHandle* handle;
};

class ArchiveReaderTest : public ::testing::Test {
protected:
    // home has to stay declared before target and zip, whose initializers call it; members are
    // built in declaration order.
    testkit::TempHome home;
    std::wstring target = home.File(L"target");
    std::wstring zip = home.File(L"test.zip");
    void SetUp() override { ASSERT_TRUE(::CreateDirectoryW(target.c_str(), nullptr)); }
};

TEST_F(ArchiveReaderTest, ListsAndExtractsOrdinaryEntries) {
    std::string big(100000, 'q');
    // Every seventh byte gets a letter that changes along the file, so a lost or misplaced chunk
    // shows in the comparison, while the runs of 'q' keep the data easy to compress.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = (char)('a' + i % 26);
    ZipBuilder z;
    z.AddFolder("skin/");
    z.AddFile("skin/config.xml", "<skin/>", false);
    z.AddFile("bin/big.dll", big, true);
    ASSERT_TRUE(z.WriteTo(zip));

    OpenArchive a(zip);
    ASSERT_NE(nullptr, a.handle);
    ArchiveItem item;
    // For index -1 the entry count comes back in item.index, and the name must be empty.
    ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, -1, &item));
    EXPECT_EQ(3, item.index);
    EXPECT_STREQ(L"", item.name);

    ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, 2, &item));
    EXPECT_STREQ(L"bin\\big.dll", item.name);
    EXPECT_EQ(100000, item.uncompressedSize);
    EXPECT_LT(item.compressedSize, item.uncompressedSize);
    // Asked again (also after moving back), the same description comes back.
    ArchiveItem again;
    ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, 2, &again));
    // The structure has no padding, but memcmp also covers the characters behind the name's
    // terminator, so the reader has to fill the whole name buffer the same way each time.
    EXPECT_EQ(0, memcmp(&item, &again, sizeof item));
    ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, 0, &item));
    EXPECT_TRUE(item.attributes & FILE_ATTRIBUTE_DIRECTORY);

    // The trailing slash is deliberate: a base folder must work with a separator at its end, and
    // with the forward kind.
    ASSERT_EQ(ARCHIVE_OK, setArchiveBaseFolder(a.handle, (target + L"/").c_str()));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, i, &item));
        // The archive has no entry for "bin/", so extracting bin/big.dll also proves that missing
        // parent folders are created.
        EXPECT_EQ(ARCHIVE_OK, unzipArchiveItem(a.handle, i, item.name)) << i;
    }
    EXPECT_EQ(big, testkit::ReadFileBytes(target + L"\\bin\\big.dll"));
    EXPECT_EQ("<skin/>", testkit::ReadFileBytes(target + L"\\skin\\config.xml"));
    // Comparing the complete tree also catches leftover temporary files, which single file checks
    // would miss.
    EXPECT_EQ((std::set<std::wstring>{L"bin\\", L"bin\\big.dll", L"skin\\", L"skin\\config.xml"}), ListTree(target));
}

TEST_F(ArchiveReaderTest, HostileNamesNeverLeaveTheTarget) {
    ZipBuilder z;
    const char* names[] = {"../x1", "a/../../x2", "..\\x3", "C:x4", "\\\\server\\x5", "/x6",
                           "C:\\..\\..\\x7", "sub/../../../x8", "..", "a/..", "CON", "x9.",
                           "a:stream", "Dup.txt", "dup.txt"};
    // Each entry's data repeats its raw name, so a file found on disk can be traced to the
    // spelling that produced it.
    for (const char* name : names) z.AddFile(name, std::string("data of ") + name);
    z.AddFile(std::string(300, 'L'), "too long");
    // Both components are short enough alone; it is the joined path, 120 + 1 + 150 = 271
    // characters, that exceeds the 259 that fit in ArchiveItem::name.
    z.AddFile(std::string(120, 'd') + "/" + std::string(150, 'e'), "long path");
    ASSERT_TRUE(z.WriteTo(zip));

    UnpackReport report = UnpackArchive(zip, target);
    ASSERT_TRUE(report.opened);
    // The sandbox holds the target folder and nothing else; the archive is gone.
    std::set<std::wstring> top;
    for (const auto& name : ListTree(home.path().substr(0, home.path().size() - 1)))
        if (name.find(L'\\') + 1 >= name.size()) top.insert(name);
    EXPECT_EQ((std::set<std::wstring>{L"target\\"}), top);
    std::set<std::wstring> inside = ListTree(target);
    for (const wchar_t* expected : {L"x1", L"x2", L"x3", L"x4", L"server\\x5", L"x6", L"x7", L"x8"})
        EXPECT_TRUE(inside.count(expected)) << testing::PrintToString(std::wstring(expected));
    EXPECT_EQ("data of ../x1", testkit::ReadFileBytes(target + L"\\x1"));
    // Names differing only in case are one file on Windows (the later entry replaces the
    // earlier); whichever is read, it is one of the two and nothing broke.
    std::string dup = testkit::ReadFileBytes(target + L"\\dup.txt");
    EXPECT_TRUE(dup == "data of dup.txt" || dup == "data of Dup.txt") << dup;
    // "a:stream" reads as drive "a:" and lands as "stream".
    EXPECT_TRUE(inside.count(L"stream"));
    // Refused: "..", "a/..", "CON", "x9.", the 300-character name, the 271-character path.
    EXPECT_EQ(6u, report.failed.size());
    for (const auto& n : inside) EXPECT_EQ(std::wstring::npos, n.find(L"cvz")) << "temporary file left";
    // Unpacking removes the archive even though six of its entries were refused.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(zip.c_str()));
}

TEST_F(ArchiveReaderTest, BrokenEntryLeavesNoPartialFileAndKeepsTheOldOne) {
    ZipEntrySpec bad;
    bad.name = "app.dll";
    bad.data = std::string(50000, 'n');
    bad.deflate = true;
    // The compressed stream itself is intact, so all 50000 bytes arrive and only the final
    // checksum comparison fails. That is the latest point at which an extraction can go wrong
    // because of its data.
    bad.corruptCrc = true;
    ZipBuilder z;
    z.Add(bad).AddFile("fresh.dll", std::string(40000, 'f'));
    ASSERT_TRUE(z.WriteTo(zip));
    {
        // Opened with no sharing, so this handle has to be closed before the extraction tries to
        // replace app.dll; the block's last statement does that.
        HANDLE old = ::CreateFileW((target + L"\\app.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, old);
        DWORD n;
        ::WriteFile(old, "old", 3, &n, nullptr);
        ::CloseHandle(old);
    }
    OpenArchive a(zip);
    ASSERT_NE(nullptr, a.handle);
    setArchiveBaseFolder(a.handle, target.c_str());
    EXPECT_EQ(ARCHIVE_E_CRC, unzipArchiveItem(a.handle, 0, L"app.dll"));
    // The same broken entry goes to a name that does not exist yet: the first call must keep the
    // old file, this one must create none.
    EXPECT_EQ(ARCHIVE_E_CRC, unzipArchiveItem(a.handle, 0, L"new.dll"));
    EXPECT_EQ("old", testkit::ReadFileBytes(target + L"\\app.dll"));
    // A failed extraction must leave the handle usable for the next entry.
    EXPECT_EQ(ARCHIVE_OK, unzipArchiveItem(a.handle, 1, L"fresh.dll"));
    EXPECT_EQ((std::set<std::wstring>{L"app.dll", L"fresh.dll"}), ListTree(target));
}

TEST_F(ArchiveReaderTest, DamagedStreamAndPasswordAreReported) {
    std::string bytes;
    {
        ZipBuilder z;
        z.AddFile("a.bin", std::string(20000, 'a') + std::string(20000, 'b'), true);
        ZipEntrySpec secret;
        secret.name = "secret.bin";
        secret.data = "x";
        // Bit 0 of the ZIP flags marks an encrypted entry. The data here is plain, so the flag
        // alone has to trigger the password result.
        secret.flags = 1;
        z.Add(secret);
        bytes = z.Build();
    }
    // Scramble the middle of the first entry's deflate stream (after its 30+5 byte header).
    for (size_t i = 40; i < 60; ++i) bytes[i] = (char)0xFF;
    {
        // Written by hand instead of with WriteTo, because the damage is done to the finished
        // bytes.
        HANDLE f = ::CreateFileW(zip.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        ::WriteFile(f, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
        ::CloseHandle(f);
    }
    OpenArchive a(zip);
    ASSERT_NE(nullptr, a.handle);
    setArchiveBaseFolder(a.handle, target.c_str());
    int result = unzipArchiveItem(a.handle, 0, L"a.bin");
    // Damaged deflate data may be rejected by the decoder or may decode to wrong bytes that only
    // the checksum catches, so either result is right.
    EXPECT_TRUE(result == ARCHIVE_E_INFLATE || result == ARCHIVE_E_CRC) << std::hex << result;
    EXPECT_EQ(ARCHIVE_E_PASSWORD, unzipArchiveItem(a.handle, 1, L"secret.bin"));
    EXPECT_TRUE(ListTree(target).empty());
}

TEST_F(ArchiveReaderTest, AttributesFromDosAndUnixHosts) {
    // In madeBy the high byte names the host system and the low byte the ZIP version: 0x0314 is
    // Unix (3) with version 20, and plain 20 is DOS (0). DOS attributes sit in the low byte of
    // external, a Unix mode in its upper 16 bits. Mode 0100444 has no write bit, so it must come
    // out read-only.
    struct AttributeCase {
        uint16_t madeBy;
        uint32_t external;
        const char* name;
        DWORD expected;
    };
    const AttributeCase cases[] = {
        {20, 0x21, "dos_ro.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
        {20, 0x06, "dos_hidden_system.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
        {0x0B14, 0x10, "ntfs_dir/", FILE_ATTRIBUTE_DIRECTORY},
        {0x0314, 0100644u << 16, "unix_rw.txt", FILE_ATTRIBUTE_ARCHIVE},
        {0x0314, 0100444u << 16, "unix_ro.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY},
        {0x0314, 0040755u << 16, "unix_dir", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DIRECTORY},
        {0x0314, 0x06, "unix_no_mode.txt", FILE_ATTRIBUTE_ARCHIVE},   // DOS bits ignored for Unix
    };
    ZipBuilder z;
    for (const auto& c : cases) {
        ZipEntrySpec e;
        e.name = c.name;
        // Folders carry no data. "unix_dir" has no trailing slash, so only its mode marks it as a
        // folder and the expected attributes have to be consulted as well.
        e.data = (e.name.back() == '/' || c.expected & FILE_ATTRIBUTE_DIRECTORY) ? "" : "content";
        e.versionMadeBy = c.madeBy;
        e.externalAttributes = c.external;
        z.Add(e);
    }
    ASSERT_TRUE(z.WriteTo(zip));
    OpenArchive a(zip);
    ASSERT_NE(nullptr, a.handle);
    setArchiveBaseFolder(a.handle, target.c_str());
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, i, &item));
        EXPECT_EQ(cases[i].expected, item.attributes) << cases[i].name;
        ASSERT_EQ(ARCHIVE_OK, unzipArchiveItem(a.handle, i, item.name)) << cases[i].name;
    }
    // The loop compared the attributes the reader describes; these checks look at what extraction
    // really put on disk. The read-only file is also the starting point for the repeated
    // extraction at the end.
    DWORD ro = ::GetFileAttributesW((target + L"\\unix_ro.txt").c_str());
    EXPECT_TRUE(ro & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(::GetFileAttributesW((target + L"\\unix_rw.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(::GetFileAttributesW((target + L"\\unix_dir").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // A read-only file from an earlier run is replaced, not a reason to fail.
    EXPECT_EQ(ARCHIVE_OK, unzipArchiveItem(a.handle, 4, L"unix_ro.txt"));
}

TEST_F(ArchiveReaderTest, TimesFromDosFieldsAndTimestampBlocks) {
    const long long kUnix = 1600000000;   // 2020-09-13 12:26:40 UTC
    // Every valid dosDate is in 2024 while the blocks say 2020, so the resulting time shows which
    // source the reader used. fromBlock tells which one is expected.
    struct TimeCase {
        const char* name;
        std::string extra;
        uint16_t dosDate;
        bool fromBlock;
    };
    // In "ut_lies.txt" the block claims 400 bytes where 5 follow its header, so the walk stops and
    // the DOS date counts. In "ut_second.txt" the foreign block takes 4 + 4 bytes, so the
    // timestamp block is found at offset 8.
    const TimeCase cases[] = {
        {"ut.txt", TimestampBlock(1, {(int32_t)kUnix}), DosDate(2024, 1, 1), true},
        // A central copy with all three flags and only the first time: the first time counts.
        {"ut_short.txt", TimestampBlock(7, {(int32_t)kUnix}), DosDate(2024, 1, 1), true},
        // The block claims more bytes than the field has: ignored.
        {"ut_lies.txt", TimestampBlock(1, {(int32_t)kUnix}, 400), DosDate(2024, 1, 1), false},
        // A block after another block of a foreign tag is still found.
        {"ut_second.txt", std::string("\x0a\x00\x04\x00" "abcd", 8) + TimestampBlock(1, {(int32_t)kUnix}),
         DosDate(2024, 1, 1), true},
        {"dos_only.txt", "", DosDate(2024, 1, 1), false},
        {"bad_date.txt", "", 0, false},   // month 0, day 0
    };
    ZipBuilder z;
    for (const auto& c : cases) {
        ZipEntrySpec e;
        e.name = c.name;
        e.data = "t";
        e.extra = c.extra;
        e.dosDate = c.dosDate;
        e.dosTime = DosTime(8, 30, 0);
        z.Add(e);
    }
    ASSERT_TRUE(z.WriteTo(zip));
    OpenArchive a(zip);
    ASSERT_NE(nullptr, a.handle);
    setArchiveBaseFolder(a.handle, target.c_str());

    // SYSTEMTIME lists the day of the week between month and day: the third value says Monday, the
    // fourth is the day of the month.
    SYSTEMTIME dosLocal{2024, 1, 1, 1, 8, 30, 0, 0}, dosUtc;
    // DOS fields hold local time. Converting with the machine's current zone, which null selects,
    // keeps the expected value right wherever the test runs.
    ASSERT_TRUE(::TzSpecificLocalTimeToSystemTime(nullptr, &dosLocal, &dosUtc));
    FILETIME dos;
    ::SystemTimeToFileTime(&dosUtc, &dos);
    for (int i = 0; i < (int)(sizeof cases / sizeof cases[0]); ++i) {
        ArchiveItem item;
        ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, i, &item)) << cases[i].name;
        if (cases[i].fromBlock) {
            EXPECT_EQ(Ticks(FromUnix(kUnix)), Ticks(item.modificationTime)) << cases[i].name;
        } else if (cases[i].dosDate) {
            EXPECT_EQ(Ticks(dos), Ticks(item.modificationTime)) << cases[i].name;
        } else {
            // A date with month 0 and day 0 names no real day. The entry must still be described,
            // with a valid time in 1980 instead of an error.
            SYSTEMTIME st;
            ASSERT_TRUE(::FileTimeToSystemTime(&item.modificationTime, &st));
            EXPECT_EQ(1980, st.wYear);
        }
    }
    ArchiveItem first;
    ASSERT_EQ(ARCHIVE_OK, getArchiveItem(a.handle, 0, &first));
    ASSERT_EQ(ARCHIVE_OK, unzipArchiveItem(a.handle, 0, first.name));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(::GetFileAttributesExW((target + L"\\ut.txt").c_str(), GetFileExInfoStandard, &data));
    // Extraction has to stamp the file with the entry's own time rather than leave the moment of
    // writing.
    EXPECT_EQ(Ticks(FromUnix(kUnix)), Ticks(data.ftLastWriteTime));
}

TEST_F(ArchiveReaderTest, BadArgumentsAndBadFiles) {
    ZipBuilder z;
    z.AddFile("one.txt", "1");
    ASSERT_TRUE(z.WriteTo(zip));
    OpenArchive a(zip);
    ASSERT_NE(nullptr, a.handle);
    ArchiveItem item;
    // With one entry only index 0 is valid, and 1 is the first past the end. -1 is left out
    // because getArchiveItem answers it with the entry count.
    for (int index : {-2, 1, 2, INT_MIN, INT_MAX}) {
        EXPECT_EQ(ARCHIVE_E_ARGUMENT, getArchiveItem(a.handle, index, &item)) << index;
        EXPECT_EQ(ARCHIVE_E_ARGUMENT, unzipArchiveItem(a.handle, index, L"x")) << index;
    }
    EXPECT_EQ(ARCHIVE_E_ARGUMENT, getArchiveItem(a.handle, 0, nullptr));
    EXPECT_EQ(ARCHIVE_E_ARGUMENT, getArchiveItem(nullptr, 0, &item));
    // Borrows the real reader, so the wrong kind is the only thing that can cause the refusal. It
    // is never passed to freeArchive; the reader still belongs to a.
    ArchiveHandle foreign{2, a.handle->reader};
    EXPECT_EQ(ARCHIVE_E_KIND, getArchiveItem(&foreign, 0, &item));
    EXPECT_EQ(ARCHIVE_E_KIND, unzipArchiveItem(&foreign, 0, L"x"));

    EXPECT_EQ(nullptr, openArchive(home.File(L"missing.zip").c_str()));
    // The last result is kept per process, so it is read right after the failed open, before
    // another open can replace it.
    EXPECT_EQ(ARCHIVE_E_OPEN, archiveLastResult());
    std::wstring junk = home.File(L"junk.zip");
    ZipBuilder().WriteTo(junk);
    {
        HANDLE f = ::CreateFileW(junk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        ::WriteFile(f, "this is no archive at all, not even close to one", 48, &n, nullptr);
        ::CloseHandle(f);
    }
    EXPECT_EQ(nullptr, openArchive(junk.c_str()));
    EXPECT_EQ(ARCHIVE_E_OPEN, archiveLastResult());
    // A truncated archive (central directory cut off) does not open either.
    std::string whole = z.Build();
    {
        // A ZIP end record without a comment takes 22 bytes, so cutting 30 removes it along with
        // the tail of the central directory.
        HANDLE f = ::CreateFileW(junk.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        ::WriteFile(f, whole.data(), (DWORD)whole.size() - 30, &n, nullptr);
        ::CloseHandle(f);
    }
    EXPECT_EQ(nullptr, openArchive(junk.c_str()));
}

TEST_F(ArchiveReaderTest, UnpackingTwiceRewritesOnlyChangedFiles) {
    ZipBuilder z;
    z.AddFile("keep.txt", "keep");
    z.AddFile("dir/changed.txt", "new content");
    ASSERT_TRUE(z.WriteTo(zip));
    UnpackReport first = UnpackArchive(zip, target);
    EXPECT_EQ(2, first.written);
    EXPECT_TRUE(first.failed.empty());

    // Same size and time: left alone (the marker survives). Different size: rewritten.
    std::wstring keep = target + L"\\keep.txt";
    {
        // The old time is read before the write and put back after it. Otherwise the write would
        // give the file a new time, and the second run would rewrite it. "KEEP" has the same four
        // bytes as "keep", so the size matches too.
        HANDLE f = ::CreateFileW(keep.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME t;
        ::GetFileTime(f, nullptr, nullptr, &t);
        DWORD n;
        ::WriteFile(f, "KEEP", 4, &n, nullptr);
        ::SetFileTime(f, nullptr, nullptr, &t);
        ::CloseHandle(f);
    }
    {
        // CREATE_ALWAYS empties the existing file, leaving 0 bytes against the entry's 11.
        HANDLE f = ::CreateFileW((target + L"\\dir\\changed.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ::CloseHandle(f);
    }
    // The first run deleted the archive, so it has to be written again from the same builder.
    ASSERT_TRUE(z.WriteTo(zip));
    UnpackReport second = UnpackArchive(zip, target);
    EXPECT_EQ(1, second.written);
    EXPECT_EQ(1, second.unchanged);
    // The upper-case marker proves that the file was left alone, not rewritten with equal size and
    // time.
    EXPECT_EQ("KEEP", testkit::ReadFileBytes(keep));
    EXPECT_EQ("new content", testkit::ReadFileBytes(target + L"\\dir\\changed.txt"));
}

}  // namespace
