// What the library sets up when it is loaded: the home folder, the menu window class, the font
// table (with its default face when no configuration names one).
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "quorLibrary.h"
#include "quordatacache.h"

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

}  // namespace
