// The bootstrap's unpacking of its kit: into the kit folder, only its own archive, nothing
// rewritten that is already in place, and a reason for every failure.
#include <gtest/gtest.h>

#include <algorithm>

#include "Bootstrap.h"
#include "InstallManifest.h"
#include "TestFiles.h"
#include "ZipBuilder.h"
#include "testkit.h"

namespace {

TEST(Bootstrap, UnpacksItsKitAndLeavesOtherArchivesAlone) {
    testkit::TempHome home;
    std::wstring kit = home.File(L"AppData\\corvane");
    std::wstring foreign = home.File(L"AppData\\corvane\\user.zip");
    ASSERT_TRUE(::CreateDirectoryW(home.File(L"AppData").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(kit.c_str(), nullptr));
    ASSERT_TRUE(ZipBuilder().AddFile("payload.txt", "someone else's").WriteTo(foreign));

    UnpackReport report;
    ASSERT_EQ(BootstrapResult::Ok, UnpackKit(::GetModuleHandleW(nullptr), kit, &report));
    EXPECT_EQ("stand-in installer\n", testkit::ReadFileBytes(kit + L"\\corvaneInstall.exe"));
    EXPECT_EQ("<skin/>\n", testkit::ReadFileBytes(kit + L"\\corvane_install_skin\\config.xml"));
    EXPECT_FALSE(Exists(kit + L"\\corvane_setup.zip"));
    EXPECT_TRUE(Exists(foreign));
    EXPECT_FALSE(Exists(kit + L"\\payload.txt"));
    std::vector<std::wstring> listed = ReadManifest(kit);
    EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), L"corvaneInstall.exe"));
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), L"user.zip"));

    // A second run finds everything in place and writes nothing.
    UnpackReport again;
    ASSERT_EQ(BootstrapResult::Ok, UnpackKit(::GetModuleHandleW(nullptr), kit, &again));
    EXPECT_EQ(0, again.written);
    EXPECT_EQ(report.written, again.unchanged);
}

TEST(Bootstrap, FailuresHaveReasonsAndMessages) {
    testkit::TempHome home;
    UnpackReport report;
    EXPECT_EQ(BootstrapResult::NoArchive, UnpackKit(::GetModuleHandleW(L"kernel32.dll"), home.File(L"kit"), &report));
    // A file where the kit folder should be.
    ASSERT_TRUE(ZipBuilder().WriteTo(home.File(L"blocked")));
    EXPECT_EQ(BootstrapResult::NoKitFolder, UnpackKit(::GetModuleHandleW(nullptr), home.File(L"blocked\\kit"), &report));
    EXPECT_EQ(BootstrapResult::NoKitFolder, UnpackKit(::GetModuleHandleW(nullptr), L"", &report));
    for (auto r : {BootstrapResult::NoKitFolder, BootstrapResult::NoArchive, BootstrapResult::CannotWriteArchive,
                   BootstrapResult::CannotOpenArchive, BootstrapResult::NoInstaller})
        EXPECT_GT(wcslen(BootstrapMessage(r)), 0u);
}

}  // namespace
