/*
 * Loads a small extension library at run time and checks that string, menu, bitmap, icon and
 * dialog lookups fall through from the program's own resources to the library's, and no longer do
 * once it is freed. The order of the steps matters: the first lookup must run before LoadLibraryW,
 * and the menu and dialog made from the library go out of scope before FreeLibrary.
 */
#include <gtest/gtest.h>

#include "CDialog.h"
#include "test_print.h"
#include "CDynLinkLibrary.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "test_resource.h"

namespace {

std::wstring ExtensionPath() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path.resize(path.rfind(L'\\') + 1);
    return path + L"mfcshim_testdata\\mfcshim_testext.dll";
}

TEST(ResourceChain, ExtensionResourcesAreFoundAfterTheProgramsOwn) {
    CString s;
    EXPECT_FALSE(AfxLoadString(IDS_EXT_ONLY, s)) << "not in the chain before the library is loaded";

    HMODULE ext = LoadLibraryW(ExtensionPath().c_str());
    ASSERT_NE(ext, nullptr) << GetLastError();

    EXPECT_TRUE(AfxLoadString(IDS_EXT_ONLY, s));
    EXPECT_EQ(s, L"扩展库的字符串");
    EXPECT_TRUE(AfxLoadString(IDS_GREETING, s));
    EXPECT_EQ(s, L"from the program") << "the program's own resource comes first";
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_EXT_MENU), RT_MENU), ext);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_MENU), GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(4242), RT_MENU), nullptr);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEW(IDB_EXT_ONLY), RT_BITMAP), ext);
    {
        CWinApp app(L"chain");
        HICON icon = app.LoadIcon(IDI_EXT_ONLY);
        EXPECT_NE(icon, nullptr) << "an icon found through the chain";
        ICONINFO info{};
        // GetIconInfo creates two bitmaps that the caller owns, hence the DeleteObject calls
        // below. The colour bitmap's width gives the icon's.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXICON)) << "loaded at the standard size";
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        EXPECT_EQ(app.LoadIcon(4242), nullptr);
    }

    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_EXT_MENU));
        CString item;
        menu.GetSubMenu(0)->GetMenuString(0, item, MF_BYPOSITION);
        EXPECT_EQ(item, L"Ext item");

        CDialog dlg(IDD_EXT_ONLY);
        ASSERT_TRUE(dlg.Create(IDD_EXT_ONLY)) << "a dialog template from the library";
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(caption, L"From the library");
        dlg.DestroyWindow();
    }

    ASSERT_TRUE(FreeLibrary(ext));
    EXPECT_FALSE(AfxLoadString(IDS_EXT_ONLY, s)) << "the library left the chain when it was unloaded";
    CMenu gone;
    EXPECT_FALSE(gone.LoadMenu(IDR_EXT_MENU));
}

}  // namespace
