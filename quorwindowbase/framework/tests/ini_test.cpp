// INI helpers over real files in a private folder, with the system's ANSI code page (936).
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "quorIni.h"
#include "quordatacache.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

std::string Ansi(const std::wstring& text) {
    // The first call only measures. With the length passed explicitly, n leaves out a terminating
    // null, so the result compares byte for byte with file contents.
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS drops any earlier content. Share mode 0 keeps others from opening the file
    // while f lives, so it has to close on return, before the helper under test runs.
    quor::unique_file f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(f.valid());
    DWORD wrote = 0;
    ASSERT_TRUE(::WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr));
}

// Each test gets its own folder, and the system configuration file points into it.
class Ini : public ::testing::Test {
protected:
    void SetUp() override {
        // __iniSysConfig__ is shared by the whole process, so its text is copied here and TearDown
        // puts it back, also after a test that empties it.
        saved_ = __iniSysConfig__;
        system_ = home_.File(L"corvane.conf");
        wcscpy(__iniSysConfig__, system_.c_str());
    }
    void TearDown() override { wcscpy(__iniSysConfig__, saved_.c_str()); }

    testkit::TempHome home_;
    std::wstring system_;
    std::wstring saved_;
};

// The write is checked through GetPrivateProfileStringW and the raw bytes before quorReadString is
// tried, so an error shared by writer and reader cannot hide.
TEST_F(Ini, NullFileMeansTheSystemFile) {
    quorWriteString(L"setting", L"名称", L"黄金延期");
    wchar_t value[32] = {};
    ::GetPrivateProfileStringW(L"setting", L"名称", L"", value, 32, system_.c_str());
    EXPECT_STREQ(value, L"黄金延期");
    // Stored as ANSI text of code page 936, as every other tool of the system reads it.
    EXPECT_NE(testkit::ReadFileBytes(system_).find(Ansi(L"名称=黄金延期")), std::string::npos);

    wchar_t back[32] = {};
    quorReadString(L"setting", L"名称", L"无", back, 32);
    EXPECT_STREQ(back, L"黄金延期");
    quorReadString(L"setting", L"缺少", L"无", back, 32);
    EXPECT_STREQ(back, L"无");
}

TEST_F(Ini, UnsetSystemPathGivesDefaultsAndWritesNothing) {
    __iniSysConfig__[0] = 0;
    wchar_t cwd[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, cwd);
    // A name without a folder resolves against the current one, so the private folder is made
    // current: a stray file would then show up in the count below.
    ASSERT_TRUE(::SetCurrentDirectoryW(home_.path().c_str()));
    quorWriteString(L"s", L"k", L"v");
    quorWriteInt(L"s", L"i", 5);
    quorWriteBigInt(L"s", L"b", 6);
    wchar_t value[16] = L"xx";
    quorReadString(L"s", L"k", L"dflt", value, 16);
    EXPECT_STREQ(value, L"dflt");
    EXPECT_EQ(quorReadInt(L"s", L"i", 42), 42);
    EXPECT_EQ(quorReadBigInt(L"s", L"b", 43), 43);
    ::SetCurrentDirectoryW(cwd);
    // Nothing appeared in the current folder either.
    WIN32_FIND_DATAW found;
    quor::unique_find any(::FindFirstFileW(home_.File(L"*.*").c_str(), &found));
    int entries = 0;
    if (any) {
        do {
            if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) ++entries;
        } while (::FindNextFileW(any.get(), &found));
    }
    EXPECT_EQ(entries, 0);
}

TEST_F(Ini, ReadStringBoundsTheBuffer) {
    quorWriteString(L"s", L"long", L"0123456789");
    wchar_t small[5];
    wmemset(small, L'#', 5);
    // The size counts the terminating null: 4 leaves three characters, 012, and the fifth cell
    // must keep its #.
    quorReadString(L"s", L"long", L"", small, 4);
    EXPECT_STREQ(small, L"012");
    EXPECT_EQ(small[4], L'#');
}

TEST_F(Ini, IntegersWithAndWithoutRange) {
    quorWriteInt(L"s", L"v", -5);
    quorWriteInt(L"s", L"lo", 10);
    quorWriteInt(L"s", L"hi", 20);
    EXPECT_EQ(quorReadInt(L"s", L"v", 0), -5);
    struct Case {
        const wchar_t* key;
        long minimum, maximum, expected;
    };
    // Both bounds belong to the range, and a value outside it gives the default instead of the
    // nearest bound: 10 with a minimum of 11 reads as 99, not 11. The default itself need not lie
    // in the range.
    const Case cases[] = {
        {L"lo", 10, 20, 10},      // equal to the minimum
        {L"hi", 10, 20, 20},      // equal to the maximum
        {L"lo", 11, 20, 99},      // below
        {L"hi", 10, 19, 99},      // above
        {L"missing", 0, 100, 99},  // absent: the default even though 0 would be in range
        {L"v", -10, 0, -5},       // signed comparison
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quorReadInt(L"s", c.key, 99, c.minimum, c.maximum), c.expected) << c.minimum << ".." << c.maximum;
    }
}

TEST_F(Ini, BigIntegers) {
    quorWriteBigInt(L"s", L"max", INT64_MAX);
    quorWriteBigInt(L"s", L"neg", -42);
    quorWriteString(L"s", L"empty", L"");
    EXPECT_EQ(quorReadBigInt(L"s", L"max", 0), INT64_MAX);
    EXPECT_EQ(quorReadBigInt(L"s", L"neg", 0), -42);
    EXPECT_EQ(quorReadBigInt(L"s", L"empty", 7), 7);     // empty is the default, not 0
    EXPECT_EQ(quorReadBigInt(L"s", L"missing", -7), -7);
}

TEST_F(Ini, ColoursRectanglesAndTheSplitter) {
    const std::wstring file = home_.File(L"look.ini");
    ::WritePrivateProfileStringW(L"c", L"pair", L"FF8000|00FF00", file.c_str());
    ::WritePrivateProfileStringW(L"c", L"rect", L"5|6", file.c_str());
    wchar_t buffer[kQuorIniValueChars];
    COLORREF a = 1, b = 1, c = 1;
    // The text is red, green, blue while a COLORREF keeps red in the low byte: FF8000 becomes
    // 0x0080FF. The 3 is the number of pointers after it. The colours start at 1 so that the 0 for
    // the missing third field is seen to be written.
    quorLoadColor(L"c", L"pair", buffer, file.c_str(), 3, &a, &b, &c);
    EXPECT_EQ(a, 0x0080FFu);
    EXPECT_EQ(b, 0x00FF00u);
    EXPECT_EQ(c, 0u);   // fewer fields than asked: black
    // Starting from 9 shows that the two missing fields are set to 0, not left alone.
    RECT r = {9, 9, 9, 9};
    quorLoadRect(L"c", L"rect", buffer, file.c_str(), &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    const RECT saved = {-3, 4, 1920, 1080};
    quorSaveRect(L"c", L"saved", buffer, file.c_str(), &saved);
    // The buffer is also an output: it holds the saved text, in the order left, top, right,
    // bottom.
    EXPECT_STREQ(buffer, L"-3|4|1920|1080");
    RECT back = {};
    quorLoadRect(L"c", L"saved", buffer, file.c_str(), &back);
    EXPECT_TRUE(::EqualRect(&back, &saved));
    // The colour and rectangle helpers have no system-file fallback.
    quorLoadRect(L"c", L"saved", buffer, nullptr, &back);
    // back.left was -3 after the load before, so 0 means the rectangle was overwritten and not
    // left as it was.
    EXPECT_EQ(back.left, 0);

    wchar_t text[] = L"a||b";
    // position carries the scan from call to call and starts at 0. The empty text between the two
    // bars counts as a field. Once b is taken, two more calls give empty strings and position
    // still ends at 4, the length of the text.
    unsigned long position = 0;
    const wchar_t* expected[] = {L"a", L"", L"b", L"", L""};
    for (const wchar_t* field : expected) EXPECT_STREQ(quorGetApart(text, &position, L'|'), field);
    EXPECT_EQ(position, 4u);
}

// Removing a key line: the file as bytes before and after.
TEST_F(Ini, DeleteKeyNodeRemovesTheKeyLineOfItsSectionOnly) {
    struct Case {
        const char* what;
        std::wstring before;
        const wchar_t* section;
        const wchar_t* key;
        std::wstring after;
    };
    // A line goes when its name, ignoring case and surrounding blanks, equals the key inside the
    // named section. So mykey and key2 stay, and [a] inside a value opens no section. The line
    // takes its own line ending with it; the other bytes stay as they were.
    const Case cases[] = {
        {"CRLF", L"[a]\r\nk=1\r\nkey=2\r\nz=3\r\n", L"a", L"key", L"[a]\r\nk=1\r\nz=3\r\n"},
        {"LF", L"[a]\nk=1\nkey=2\nz=3\n", L"a", L"key", L"[a]\nk=1\nz=3\n"},
        {"no final newline", L"[a]\r\nz=3\r\nkey=2", L"a", L"key", L"[a]\r\nz=3\r\n"},
        {"key inside other keys and values", L"[a]\r\nmykey=key\r\nkey2=5\r\nkey=2\r\n", L"a", L"key",
         L"[a]\r\nmykey=key\r\nkey2=5\r\n"},
        {"key only in a later section", L"[a]\r\nx=1\r\n[b]\r\nkey=2\r\n", L"a", L"key",
         L"[a]\r\nx=1\r\n[b]\r\nkey=2\r\n"},
        {"key in an earlier section too", L"[b]\r\nkey=1\r\n[a]\r\nkey=2\r\nw=0\r\n", L"a", L"key",
         L"[b]\r\nkey=1\r\n[a]\r\nw=0\r\n"},
        {"no such section", L"[b]\r\nkey=1\r\n", L"a", L"key", L"[b]\r\nkey=1\r\n"},
        {"case and blanks", L"[Sec]\r\n  Key = 2\r\nk=1\r\n", L"sec", L"KEY", L"[Sec]\r\nk=1\r\n"},
        {"section named in a value", L"[b]\r\nx=[a]\r\nkey=1\r\n", L"a", L"key", L"[b]\r\nx=[a]\r\nkey=1\r\n"},
        {"Chinese names", L"[设置]\r\n名称=值\r\n代码=1\r\n", L"设置", L"名称", L"[设置]\r\n代码=1\r\n"},
        {"only the first of two", L"[a]\r\nkey=1\r\nkey=2\r\n", L"a", L"key", L"[a]\r\nkey=2\r\n"},
    };
    const std::wstring file = home_.File(L"graph.ini");
    for (const Case& c : cases) {
        WriteBytes(file, Ansi(c.before));
        quorDeleteKeyNode(c.section, c.key, file.c_str());
        EXPECT_EQ(testkit::ReadFileBytes(file), Ansi(c.after)) << c.what;
        // No temporary file may be left next to the target, also when nothing was removed.
        EXPECT_EQ(::GetFileAttributesW((file + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
    }
}

TEST_F(Ini, DeletedKeyIsGoneForTheProfileFunctionsToo) {
    quorWriteInt(L"graph_1", L"count", 3);
    quorWriteInt(L"graph_1", L"type", 7);
    // The read before the removal matters: a value remembered from it would still give 3
    // afterwards. With no file named, these calls work on the system file.
    EXPECT_EQ(quorReadInt(L"graph_1", L"count", 0), 3);
    quorDeleteKeyNode(L"graph_1", L"count");
    EXPECT_EQ(quorReadInt(L"graph_1", L"count", -1), -1);
    EXPECT_EQ(quorReadInt(L"graph_1", L"type", -1), 7);
}

TEST_F(Ini, DeleteKeyNodeLeavesMissingAndForeignFilesAlone) {
    quorDeleteKeyNode(L"a", L"key", home_.File(L"absent.ini").c_str());
    EXPECT_EQ(::GetFileAttributesW(home_.File(L"absent.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    // UTF-16 settings are not ANSI text: untouched.
    const std::string utf16("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0\x31\0", 18);
    const std::wstring file = home_.File(L"wide.ini");
    // The length 18 is 2 bytes of byte order mark and eight 2-byte characters; without it the
    // string would end at the first zero byte, after three. The digit is written as \x31 because
    // \01 would be read as one octal escape.
    WriteBytes(file, utf16);
    quorDeleteKeyNode(L"a", L"k", file.c_str());
    EXPECT_EQ(testkit::ReadFileBytes(file), utf16);
}

// Changes written in one replacement give the bytes the profile functions give key by key, so
// files stay readable both ways and keep the layout they have today.
TEST_F(Ini, ChangesInOnePassWriteWhatTheProfileFunctionsWrite) {
    struct Set {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    struct Case {
        const char* what;
        const wchar_t* before;   // null: no file
        std::vector<Set> sets;
    };
    // Sets run in order, so a later one for the same key wins: count ends as 3, and text as an
    // empty value, since the profile functions remove a key only for a null value. The second text
    // comes after graph_2 and must still change the line in graph_1.
    const Case cases[] = {
        {"new file", nullptr,
         {{L"Count", L"count", L"2"}, {L"graph_1", L"penColor", L"255"}, {L"graph_1", L"text", L"注释"},
          {L"graph_2", L"startPrice", L"-1"}, {L"graph_1", L"text", L""}, {L"Count", L"count", L"3"}}},
        {"replace, append, new section", L"[a]\r\nk=1\r\n[b]\r\nz=2\r\n",
         {{L"a", L"k", L"5"}, {L"a", L"new", L"x"}, {L"c", L"q", L"1"}, {L"b", L"z", L"2"}}},
        {"no final newline", L"[a]\r\nk=1", {{L"a", L"m", L"2"}, {L"b", L"n", L"3"}}},
        {"leading blanks of a value", L"[a]\r\n", {{L"a", L"k", L"  v w "}}},
        {"names in another case keep theirs", L"[Sec]\r\nKey=1\r\n", {{L"sec", L"KEY", L"2"}, {L"SEC", L"other", L"3"}}},
        {"lines before the first section", L";note\r\nx=1\r\n[a]\r\nk=1\r\n", {{L"a", L"k", L"2"}}},
    };
    const std::wstring byProfile = home_.File(L"profile.ini"), inOnePass = home_.File(L"onepass.ini");
    for (const Case& c : cases) {
        ::DeleteFileW(byProfile.c_str());
        ::DeleteFileW(inOnePass.c_str());
        if (c.before) {
            WriteBytes(byProfile, Ansi(c.before));
            WriteBytes(inOnePass, Ansi(c.before));
        }
        std::vector<quorIniChange> changes;
        // The profile functions supply the expected bytes: the same sets go to one file call by
        // call and are gathered for the other, so the table needs no expected text.
        for (const Set& set : c.sets) {
            ::WritePrivateProfileStringW(set.section, set.key, set.value, byProfile.c_str());
            changes.push_back({set.section, set.key, set.value});
        }
        EXPECT_TRUE(quorWriteIniChanges(changes, inOnePass.c_str())) << c.what;
        EXPECT_EQ(testkit::ReadFileBytes(inOnePass), testkit::ReadFileBytes(byProfile)) << c.what;
        EXPECT_EQ(::GetFileAttributesW((inOnePass + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES) << c.what;
    }
}

// A value with a line break stays on its line: it cannot add keys or sections of its own.
TEST_F(Ini, ChangedValueCannotBreakItsLine) {
    const std::wstring file = home_.File(L"text.ini");
    ASSERT_TRUE(quorWriteIniChanges({{L"graph_1", L"text", L"a\r\n[Count]\r\ncount=99"}, {L"Count", L"count", L"1"}},
                                    file.c_str()));
    EXPECT_EQ(quorReadInt(L"Count", L"count", 0, file.c_str()), 1);
    wchar_t text[64] = {};
    quorReadString(L"graph_1", L"text", L"", text, 64, file.c_str());
    // Each carriage return and line feed became one blank, hence the two blanks before [Count] and
    // before count.
    EXPECT_STREQ(text, L"a  [Count]  count=99");
}

// A file that cannot be read is not replaced by one holding only the changes.
TEST_F(Ini, UnreadableFileIsNotOverwritten) {
    const std::wstring file = home_.File(L"held.ini");
    WriteBytes(file, "[a]\r\nk=1\r\n");
    {
        // Share mode 0 makes other opens fail while held lives. The block closes it before the
        // final check, which has to read the file itself.
        quor::unique_file held(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held.valid());
        EXPECT_FALSE(quorWriteIniChanges({{L"b", L"z", L"2"}}, file.c_str()));
    }
    EXPECT_EQ(testkit::ReadFileBytes(file), "[a]\r\nk=1\r\n");
}

}  // namespace
