// Entry names decide where files land: every spelling of a climb or a root must stay below the
// base folder, and names Windows would read as something else are refused.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveReader.h"

namespace {

struct NameCase {
    const wchar_t* raw;
    const wchar_t* cleaned;   // null: refused
};

const NameCase kNames[] = {
    {L"plain.txt", L"plain.txt"},
    {L"dir/sub/file.dll", L"dir\\sub\\file.dll"},
    {L"dir/", L"dir"},
    {L"../x", L"x"},
    {L"..\\x", L"x"},
    {L"a/../../x", L"x"},
    {L"a/b/../c", L"c"},
    {L"a/..", nullptr},
    {L"..", nullptr},
    {L"./a//b/./c", L"a\\b\\c"},
    {L"C:x", L"x"},
    {L"C:\\Windows\\win.ini", L"Windows\\win.ini"},
    {L"C:..\\..\\a\\b", L"a\\b"},
    {L"C:D:x", L"x"},
    {L"\\\\server\\share\\x", L"server\\share\\x"},
    {L"/etc/passwd", L"etc\\passwd"},
    {L"a/b:stream", nullptr},
    {L"a/C:/b", nullptr},
    {L"x.", nullptr},
    {L"x ", nullptr},
    {L". .", nullptr},
    {L"CON", nullptr},
    {L"dir/nul.txt", nullptr},
    {L"com1", nullptr},
    {L"console.txt", L"console.txt"},
    {L"a\x01" L"b", nullptr},
    {L"a*b", nullptr},
    {L"", nullptr},
    {L"/", nullptr},
};

TEST(ArchiveNames, CleanedOrRefused) {
    for (const auto& c : kNames) {
        wchar_t out[260];
        bool ok = CleanArchiveName(c.raw, out, 260);
        if (c.cleaned) {
            EXPECT_TRUE(ok) << "raw: " << testing::PrintToString(std::wstring(c.raw));
            EXPECT_STREQ(c.cleaned, out);
        } else {
            EXPECT_FALSE(ok) << "raw: " << testing::PrintToString(std::wstring(c.raw));
            EXPECT_STREQ(L"", out);
        }
    }
}

TEST(ArchiveNames, TooLongIsRefusedNotCut) {
    wchar_t out[260];
    std::wstring fits(259, L'a');
    EXPECT_TRUE(CleanArchiveName(fits.c_str(), out, 260));
    std::wstring tooLong(260, L'a');
    EXPECT_FALSE(CleanArchiveName(tooLong.c_str(), out, 260));
    // A long climb before a short name is fine: what is left fits.
    std::wstring climbs;
    for (int i = 0; i < 200; ++i) climbs += L"../";
    EXPECT_TRUE(CleanArchiveName((climbs + L"x").c_str(), out, 260));
    EXPECT_STREQ(L"x", out);
}

}  // namespace
