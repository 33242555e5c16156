// What the library sets up when it is loaded: the home folder, the menu window class, the font
// table (with its default face when no configuration names one).
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "quorLibrary.h"
#include "quordatacache.h"
#include "testkit.h"

namespace {

TEST(Library, HomeFolderIsTheLibrarysOwnWithItsBackslash) {
    HMODULE library = ::GetModuleHandleW(L"quorwindowbase.dll");
    ASSERT_NE(library, nullptr);
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(library, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.find_last_of(L'\\') + 1);
    EXPECT_EQ(std::wstring(__main_home__), folder);
    EXPECT_EQ(folder.back(), L'\\');
}

TEST(Library, MenuWindowClassIsRegistered) {
    WNDCLASSEXW wc = {sizeof wc};
    EXPECT_TRUE(::GetClassInfoExW(::GetModuleHandleW(L"quorwindowbase.dll"), L"@QuorMenu", &wc));
    EXPECT_EQ(wc.hbrBackground, nullptr);
}

TEST(Library, FontTableWithTheDefaultFace) {
    struct Case {
        HFONT font;
        int height;
        int weight;
    };
    std::vector<Case> cases = {{fontMenu, 18, FW_NORMAL}};
    for (int i = 0; i < kQuorFontCount; ++i) {
        cases.push_back({fontRegular[i], kQuorFontHeights[i], FW_NORMAL});
        cases.push_back({fontBold[i], kQuorFontHeights[i], FW_MEDIUM});
    }
    for (const Case& c : cases) {
        LOGFONTW lf = {};
        ASSERT_EQ(::GetObjectW(c.font, sizeof lf, &lf), static_cast<int>(sizeof lf)) << c.height;
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        // Loaded before any configuration path was set: the default face.
        EXPECT_STREQ(lf.lfFaceName, L"微软雅黑");
    }
}

// The program sets the configuration path after the library is loaded; quorui_InitInstance, which
// the main frame calls, then gives the fonts the faces of [sysfont].
TEST(Library, InitInstanceMakesTheFontsWithTheConfiguredFaces) {
    testkit::TempHome home;
    const std::wstring config = home.File(L"corvane.conf");
    ASSERT_TRUE(::WritePrivateProfileStringW(L"sysfont", L"font18", L"SimSun", config.c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(L"sysfont", L"font24", L"KaiTi", config.c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringW(L"sysfont", L"font44b", L"SimHei", config.c_str()));
    const std::wstring saved = __iniSysConfig__;
    wcscpy(__iniSysConfig__, config.c_str());
    const HFONT unchanged = fontRegular[0];
    quorui_InitInstance();
    struct Case {
        HFONT font;
        int height;
        int weight;
        const wchar_t* face;
    };
    const Case cases[] = {
        {fontMenu, 18, FW_NORMAL, L"SimSun"},   {fontRegular[1], 18, FW_NORMAL, L"SimSun"},
        {fontRegular[3], 24, FW_NORMAL, L"KaiTi"}, {fontBold[8], 44, FW_MEDIUM, L"SimHei"},
        {fontRegular[8], 44, FW_NORMAL, L"微软雅黑"}, {fontBold[1], 18, FW_MEDIUM, L"微软雅黑"},
    };
    for (const Case& c : cases) {
        LOGFONTW lf = {};
        ASSERT_EQ(::GetObjectW(c.font, sizeof lf, &lf), static_cast<int>(sizeof lf)) << c.height;
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_STREQ(lf.lfFaceName, c.face) << c.height;
    }
    EXPECT_EQ(fontRegular[0], unchanged) << "a font whose face did not change is kept";
    // Back to the default faces for the other tests.
    wcscpy(__iniSysConfig__, saved.c_str());
    quorui_InitInstance();
    LOGFONTW lf = {};
    ASSERT_EQ(::GetObjectW(fontMenu, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_STREQ(lf.lfFaceName, L"微软雅黑");
}

}  // namespace
