// The system configuration's enciphered values and update\version.cache.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "BlowfishCipher.h"
#include "CodePageText.h"
#include "ShellConfig.h"
#include "VersionCache.h"
#include "shell_home.h"

// Writes values through the shell's configuration and version-cache functions into a ShellHome and
// reads them back, both through the matching reader and raw with ReadConfigString, so that the
// stored form is checked as well as the value. The enciphered tests concern one value at a time,
// its length limit and what a refused write leaves behind. The version tests share the globals
// _systemVersion, _updateVersion and _cacheVersion, which readVersionCache fills. Two of them set
// the globals to 99 first, a number no case expects, so a global the read leaves alone is noticed.
TEST(CipheredConfig, ValuesRoundTripThroughTheFileEnciphered) {
    ShellHome home;
    // Seven and eight characters lie on either side of Blowfish's eight-byte block. 63 single-byte
    // characters are the longest text that fits.
    const std::wstring cases[] = {L"", L"1234567", L"12345678", L"黄金白银", std::wstring(63, L'x')};
    for (const std::wstring& text : cases) {
        ASSERT_TRUE(writeCipheredConfigString(L"remote", L"password", text));
        // The default "?" tells a missing key from an empty value: for the empty text the key must
        // be there and hold nothing.
        const std::wstring stored = ReadConfigString(L"remote", L"password", L"?");
        // The empty text needs a branch of its own, since find(L"") gives 0 and never npos.
        if (text.empty()) EXPECT_EQ(stored, L"") << "an empty password is an empty value";
        else EXPECT_EQ(stored.find(text), std::wstring::npos) << "never stored readable";
        EXPECT_EQ(readCipheredConfigString(L"remote", L"password"), text);
    }
}

TEST(CipheredConfig, TextsThatDoNotFitAreNotWritten) {
    ShellHome home;
    // This value is the witness: the refused write below must leave it as it is.
    ASSERT_TRUE(writeCipheredConfigString(L"proxy", L"proxypasswd", L"kept"));
    // 32 Chinese characters are 64 bytes in code page 936: one byte too many.
    const std::wstring tooLong(32, L'金');
    EXPECT_FALSE(fitsCipheredConfig(tooLong));
    EXPECT_FALSE(writeCipheredConfigString(L"proxy", L"proxypasswd", tooLong));
    EXPECT_EQ(readCipheredConfigString(L"proxy", L"proxypasswd"), L"kept");
    // 31 characters of two bytes and one of a single byte make 63 bytes, exactly the limit. It
    // counts bytes of the code page, not characters.
    EXPECT_TRUE(fitsCipheredConfig(std::wstring(31, L'金') + L"x"));
}

TEST(CipheredConfig, AForeignValueReadsAsShortMeaninglessText) {
    ShellHome home;
    // WriteConfigString goes round the cipher, so the reader meets 300 characters that no
    // enciphering produced.
    WriteConfigString(L"remote", L"password", std::wstring(300, L'Q'));
    // Measured in code page bytes, as the limit is. What the text says is left open; its size is
    // not.
    EXPECT_LE(AnsiFromWide(readCipheredConfigString(L"remote", L"password")).size(), 64u);
}

TEST(VersionCache, MissingFileReadsAsZerosAndNoParts) {
    ShellHome home;
    _systemVersion = _updateVersion = _cacheVersion = 99;
    readVersionCache();
    EXPECT_EQ(_systemVersion, 0);
    EXPECT_EQ(_updateVersion, 0);
    EXPECT_EQ(_cacheVersion, 0);
    std::map<std::string, std::string> parts;
    loadFileVersions(parts);
    EXPECT_TRUE(parts.empty());
}

TEST(VersionCache, DamagedValuesTakeTheBuiltVersionsAndTheFileIsWrittenAgain) {
    const std::string parts = "[file]\r\nnumber=1\r\nname0=a.dll\r\nversion0=1.0\r\n";
    // The damaged rows with a [version] section spoil one value each, and that value alone falls
    // back to 1: system=abc gives 1, 8, 9. A sign and surrounding blanks are sound, as -8 and " 9
    // " show, while 99999999999 is beyond the 2147483647 of a 32-bit long.
    struct Case {
        const char* what;
        std::string file;
        long system, update, cache;
        bool rewritten;
        // False for the binary junk alone, which has no [file] section whose parts could be kept.
        bool listsParts = true;
    } cases[] = {
        {"sound values", "[version]\r\nsystem=7\r\nupdate=-8\r\ncache= 9 \r\n" + parts, 7, -8, 9, false},
        {"a value that is text", "[version]\r\nsystem=abc\r\nupdate=8\r\ncache=9\r\n" + parts, 1, 8, 9, true},
        {"digits followed by junk", "[version]\r\nsystem=7\r\nupdate=8\x01\xff\r\ncache=9\r\n" + parts, 7, 1, 9, true},
        {"an empty value", "[version]\r\nsystem=7\r\nupdate=8\r\ncache=\r\n" + parts, 7, 8, 1, true},
        {"a value beyond a long", "[version]\r\nsystem=99999999999\r\nupdate=8\r\ncache=9\r\n" + parts, 1, 8, 9, true},
        {"a missing value", "[version]\r\nsystem=7\r\ncache=9\r\n" + parts, 7, 1, 9, true},
        {"binary junk", std::string("\x00\x13\xfe\xff\x89\x00=\x7f\r\n\x01[\x02\x00", 14), 1, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellHome home;
        ASSERT_TRUE(home.Write(L"update\\version.cache", c.file));
        _systemVersion = _updateVersion = _cacheVersion = 99;
        readVersionCache();
        EXPECT_EQ(_systemVersion, c.system);
        EXPECT_EQ(_updateVersion, c.update);
        EXPECT_EQ(_cacheVersion, c.cache);
        if (!c.rewritten) {
            // Compared byte for byte, so even the blanks around the 9 must survive.
            EXPECT_EQ(home.Read(L"update\\version.cache"), c.file) << "a sound file is left as it is";
            continue;
        }
        // Written again: the next start reads the same values from a sound file, parts kept.
        const std::wstring path = versionCachePath();
        // Read as text and not as a number, so the file must hold plain digits: "8" followed by
        // junk has become "1".
        EXPECT_EQ(ReadConfigString(L"version", L"system", L"", 20, path.c_str()), std::to_wstring(c.system));
        EXPECT_EQ(ReadConfigString(L"version", L"update", L"", 20, path.c_str()), std::to_wstring(c.update));
        EXPECT_EQ(ReadConfigString(L"version", L"cache", L"", 20, path.c_str()), std::to_wstring(c.cache));
        std::map<std::string, std::string> listed;
        loadFileVersions(listed);
        const std::map<std::string, std::string> kept{{"a.dll", "1.0"}};
        using Parts = std::map<std::string, std::string>;
        EXPECT_EQ(listed, c.listsParts ? kept : Parts());
    }
}

TEST(VersionCache, ValuesAreWrittenByWhich) {
    ShellHome home;
    writeVersionValue(kVersionSystem, 2016);
    writeVersionValue(kVersionUpdate, 7);
    writeVersionValue(kVersionCache, 20240105);
    // Neither 4 nor 0 names one of the three values. They must leave those values alone and must
    // not turn up as keys of their own, which the last two checks look for.
    writeVersionValue(4, 1);
    writeVersionValue(0, 1);
    readVersionCache();
    EXPECT_EQ(_systemVersion, 2016);
    EXPECT_EQ(_updateVersion, 7);
    EXPECT_EQ(_cacheVersion, 20240105);
    const std::wstring path = versionCachePath();
    EXPECT_EQ(ReadConfigString(L"version", L"0", L"none", 20, path.c_str()), L"none");
    EXPECT_EQ(ReadConfigString(L"version", L"4", L"none", 20, path.c_str()), L"none");
}

TEST(VersionCache, PartsAreSavedInNameOrderAndReadBackWhole) {
    ShellHome home;
    const std::string longVersion = "2024.01.05-build.000123456";   // longer than 19 characters
    // Given out of order on purpose: corvane.exe must still become entry 0. The long version has
    // 26 characters.
    saveFileVersions({{"quorwindowbase.dll", longVersion}, {"corvane.exe", "3.1"}});
    const std::wstring path = versionCachePath();
    EXPECT_EQ(ReadConfigInt(L"file", L"number", -1, path.c_str()), 2);
    EXPECT_EQ(ReadConfigString(L"file", L"name0", L"", 260, path.c_str()), L"corvane.exe");
    EXPECT_EQ(ReadConfigString(L"file", L"version0", L"", 260, path.c_str()), L"3.1");
    std::map<std::string, std::string> parts;
    loadFileVersions(parts);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts["quorwindowbase.dll"], longVersion) << "long versions are not cut";
}

TEST(VersionCache, RepeatedNameKeepsItsLastVersionAndCountsAreBounded) {
    ShellHome home;
    const std::wstring path = versionCachePath();
    // Three entries are declared but two are written, so entry 2 has neither name nor version.
    WriteConfigInt(L"file", L"number", 3, path.c_str());
    WriteConfigString(L"file", L"name0", L"a.dll", path.c_str());
    WriteConfigString(L"file", L"version0", L"1", path.c_str());
    WriteConfigString(L"file", L"name1", L"a.dll", path.c_str());
    WriteConfigString(L"file", L"version1", L"2", path.c_str());
    std::map<std::string, std::string> parts;
    loadFileVersions(parts);
    EXPECT_EQ(parts["a.dll"], "2");
    // Asked with count, because parts[""] would itself insert the missing entry.
    EXPECT_EQ(parts.count(""), 1u) << "a listed part without a name reads as the empty name";

    WriteConfigInt(L"file", L"number", 2000000000, path.c_str());
    // Cleared so that the size below comes from the second read alone. Nameless entries share the
    // empty key and add one part at most, however many are read.
    parts.clear();
    loadFileVersions(parts);   // bounded: returns promptly
    EXPECT_LE(parts.size(), 3u);
}
