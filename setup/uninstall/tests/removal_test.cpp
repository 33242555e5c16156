// Removing the product: only what was installed goes, the user's files stay unless asked for,
// and no path from the registry or an install list ever leads the removal outside the install.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "InstallManifest.h"
#include "InstallPaths.h"
#include "KitUnpack.h"
#include "ProductRemoval.h"
#include "TestFiles.h"
#include "ZipBuilder.h"
#include "testkit.h"

namespace {

// Opens the key for reading, so asking never creates it. Any failure to open, not just a missing
// key, counts as absent.
bool KeyExists(HKEY root, const std::wstring& path) {
    HKEY key;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

// Builds a whole installation in a temporary home before each test: product and kit archives
// unpacked by the real code, which leaves the install lists the removal reads, then user files,
// shortcuts and registry entries around them. The plan is filled by hand instead of by
// PlanFromSystem, so the tests stay away from the machine's own installation.
class RemovalTest : public ::testing::Test {
protected:
    testkit::TempHome home;
    // The registry is the real one, not part of the temporary home. The process id keeps two test
    // runs at the same time apart, and TearDown deletes the key with everything below it.
    std::wstring testKey = L"Software\\corvane_removal_test_" + std::to_wstring(::GetCurrentProcessId());
    RegistryPlace place{HKEY_CURRENT_USER, testKey + L"\\Product", testKey + L"\\Uninstall"};
    std::wstring userFolder = home.File(L"My corvane files");
    // The chosen folder's name contains the product name without being equal to it, so a folder is
    // still added: `My corvane files\` becomes `My corvane files\corvane`.
    std::wstring install = InstallFolderFromChoice(userFolder + L"\\");
    std::wstring kit = home.File(L"AppData\\corvane");
    std::wstring desktop = home.File(L"Desktop");
    std::wstring programs = home.File(L"Programs");
    UninstallPlan plan;

    void SetUp() override {
        ASSERT_EQ(userFolder + L"\\corvane", install);
        for (const auto& folder : {install, kit, desktop, programs + L"\\Corvane贵金属"})
            ASSERT_TRUE(CreateFolderChain(folder));
        // The user's own file beside the install folder, inside the folder they chose.
        ASSERT_TRUE(WriteTextFile(userFolder + L"\\notes.txt", "mine"));

        ZipBuilder product;
        product.AddFile("corvane.exe", "program").AddFile("quorguibase.dll", "skin library");
        product.AddFolder("fskin/").AddFile("fskin/config.xml", "<skin/>").AddFolder("log/");
        ASSERT_TRUE(product.WriteTo(install + L"\\corvane_install.zip"));
        ASSERT_TRUE(UnpackArchive(install + L"\\corvane_install.zip", install).failed.empty());
        ZipBuilder kitZip;
        kitZip.AddFile("corvaneInstall.exe", "installer").AddFile("uninstall.exe", "uninstaller");
        kitZip.AddFolder("corvane_install_skin/").AddFile("corvane_install_skin/config.xml", "<skin/>");
        ASSERT_TRUE(kitZip.WriteTo(kit + L"\\corvane_setup.zip"));
        ASSERT_TRUE(UnpackArchive(kit + L"\\corvane_setup.zip", kit).failed.empty());
        // In no archive and so in no install list; the removal has to leave it although it lies in
        // the kit folder.
        ASSERT_TRUE(WriteTextFile(kit + L"\\user.zip", "not ours"));

        // What the program makes while it runs: the user's data.
        ASSERT_TRUE(CreateFolderChain(install + L"\\alice\\config"));
        ASSERT_TRUE(WriteTextFile(install + L"\\alice\\config\\custom.data", "watch list"));
        // The archive brought the log folder but not this file, so a listed folder is not empty
        // when its turn comes.
        ASSERT_TRUE(WriteTextFile(install + L"\\log\\20240101.log", "log line"));

        ASSERT_TRUE(WriteTextFile(desktop + L"\\Corvane贵金属.lnk", "link"));
        ASSERT_TRUE(WriteTextFile(programs + L"\\Corvane贵金属\\Corvane贵金属.lnk", "link"));
        ASSERT_TRUE(WriteTextFile(programs + L"\\Corvane贵金属\\卸载Corvane贵金属.lnk", "link"));
        ASSERT_TRUE(WriteTextFile(desktop + L"\\other.lnk", "someone else's"));
        ASSERT_TRUE(WriteProductKey(place, install));
        ASSERT_TRUE(WriteUninstallEntry(place, kit, install));

        plan.installPath = install;
        plan.kitFolder = kit;
        plan.appName = L"Corvane贵金属";
        plan.desktopFolder = desktop;
        plan.programsFolder = programs;
        // Only the test's own keys are in the plan, so a product really installed for this user
        // keeps its entries.
        plan.registry = {place};
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, testKey.c_str());
    }
};

TEST_F(RemovalTest, RemovesWhatWasInstalledAndKeepsUserData) {
    std::vector<int> steps;
    UninstallReport report = RemoveProduct(plan, [&](int p) { steps.push_back(p); });
    EXPECT_EQ((std::vector<int>{20, 50, 100}), steps);
    EXPECT_TRUE(report.installFolderTouched);
    // The user's files still in the install folder do not count as left behind: the count is for
    // listed entries, so it is 0 even though the folder itself stays.
    EXPECT_EQ(0, report.leftBehind);

    // fskin held nothing but listed files, so the folder goes with them. The install list goes
    // too, although the folder it describes remains.
    for (const wchar_t* gone : {L"corvane.exe", L"quorguibase.dll", L"fskin", L"installed_files.txt"})
        EXPECT_FALSE(Exists(install + L"\\" + gone)) << testing::PrintToString(std::wstring(gone));
    EXPECT_EQ("watch list", testkit::ReadFileBytes(install + L"\\alice\\config\\custom.data"));
    EXPECT_EQ("log line", testkit::ReadFileBytes(install + L"\\log\\20240101.log"));
    EXPECT_FALSE(report.installFolderGone);
    EXPECT_EQ("mine", testkit::ReadFileBytes(userFolder + L"\\notes.txt"));

    // Listed like corvaneInstall.exe, yet kept: Windows does not let a running program delete its
    // own file.
    EXPECT_TRUE(Exists(kit + L"\\uninstall.exe"));
    EXPECT_TRUE(Exists(kit + L"\\user.zip"));
    EXPECT_FALSE(Exists(kit + L"\\corvaneInstall.exe"));
    EXPECT_FALSE(Exists(kit + L"\\corvane_install_skin"));

    EXPECT_FALSE(Exists(desktop + L"\\Corvane贵金属.lnk"));
    EXPECT_TRUE(Exists(desktop + L"\\other.lnk"));
    EXPECT_FALSE(Exists(programs + L"\\Corvane贵金属"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, place.productKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, place.uninstallKey));
}

TEST_F(RemovalTest, ClearingUserDataRemovesTheWholeInstallFolderOnly) {
    plan.clearUserData = true;
    // An empty progress function is allowed. Calling an empty std::function throws, so this run
    // also shows that the removal checks before reporting.
    UninstallReport report = RemoveProduct(plan, nullptr);
    EXPECT_TRUE(report.installFolderGone);
    EXPECT_FALSE(Exists(install));
    EXPECT_EQ("mine", testkit::ReadFileBytes(userFolder + L"\\notes.txt"));
}

TEST_F(RemovalTest, FoldersThatAreNotAnInstallationAreNeverDeleted) {
    // The registry pointing above the install folder (an older installer, a hand edit), at a
    // drive root or at nothing: the folder is left alone even with user data to be cleared.
    for (const std::wstring& path : {userFolder, std::wstring(L"C:\\"), home.path(), std::wstring(L"")}) {
        // userFolder and the home hold no install list, `C:\` is a drive root, and the empty path
        // is what a plan has when the product key is gone. Each is refused for its own reason.
        plan.installPath = path;
        plan.clearUserData = true;
        UninstallReport report = RemoveProduct(plan, nullptr);
        EXPECT_FALSE(report.installFolderTouched) << testing::PrintToString(path);
        EXPECT_EQ("mine", testkit::ReadFileBytes(userFolder + L"\\notes.txt"));
        // The real installation lies below two of these paths, so a removal that went down from
        // them would take this file.
        EXPECT_TRUE(Exists(install + L"\\corvane.exe"));
    }
}

TEST_F(RemovalTest, AnInstallListNeverLeadsOutside) {
    ASSERT_TRUE(WriteTextFile(home.File(L"outside.txt"), "outside"));
    // Counted from `My corvane files\corvane`, `..\..\outside.txt` is the file just written in the
    // home and `..\notes.txt` is the user's note. The other two entries try a drive path and a
    // path from the root.
    MergeManifest(install, {L"..\\..\\outside.txt", L"C:\\outside.txt", L"..\\notes.txt", L"\\notes.txt"});
    RemoveProduct(plan, nullptr);
    EXPECT_TRUE(Exists(home.File(L"outside.txt")));
    EXPECT_EQ("mine", testkit::ReadFileBytes(userFolder + L"\\notes.txt"));
    // The bad entries are passed over one by one; the proper ones in the same list are still
    // removed.
    EXPECT_FALSE(Exists(install + L"\\corvane.exe"));
}

TEST_F(RemovalTest, AStrangeApplicationNameFallsBackToTheProductName) {
    // Joined to the desktop folder as it is, this name would climb out of it. The shortcuts of the
    // fixture carry the product name, so their removal shows that the fallback was used.
    plan.appName = L"..\\..\\Desktop";
    RemoveProduct(plan, nullptr);
    EXPECT_TRUE(Exists(desktop + L"\\other.lnk"));
    EXPECT_FALSE(Exists(desktop + L"\\Corvane贵金属.lnk"));
}

TEST(InstallFolders, ProtectedFolders) {
    wchar_t windows[MAX_PATH], temp[MAX_PATH];
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    ::GetTempPathW(MAX_PATH, temp);
    // Asked from the system, since these folders lie elsewhere from machine to machine.
    std::wstring profile = ShellFolder(CSIDL_PROFILE);
    std::wstring programFiles = ShellFolder(CSIDL_PROGRAM_FILES);
    struct Case { std::wstring path; bool protectedFolder; };
    // Program Files, the application data and the temp folder are protected themselves, but a
    // folder inside them is not; below the Windows folder the protection goes on, as system32
    // shows. Relative and network paths are refused whatever they name. Cutting the profile at its
    // last backslash gives the folder of all profiles. The temp path already ends in a backslash,
    // so `corvane` is added without one.
    const Case cases[] = {
        {L"C:\\", true}, {L"C:", true}, {L"c:/", true}, {L"relative\\corvane", true},
        {L"\\\\server\\share", true}, {L"\\\\server\\share\\corvane", true},
        {windows, true}, {std::wstring(windows) + L"\\system32", true},
        {programFiles, true}, {programFiles + L"\\corvane", false},
        {profile, true}, {profile.substr(0, profile.rfind(L'\\')), true},
        {ShellFolder(CSIDL_APPDATA), true}, {ShellFolder(CSIDL_APPDATA) + L"\\corvane", false},
        {ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\", true},
        {temp, true}, {std::wstring(temp) + L"corvane", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.protectedFolder, IsProtectedFolder(c.path)) << testing::PrintToString(c.path);
}

TEST(InstallFolders, ChosenFolderBecomesADedicatedFolder) {
    struct Case { const wchar_t* chosen; const wchar_t* install; };
    // Trailing backslashes are dropped, then only the last folder name counts, in any case of
    // letters: `CORVANE` is taken as it stands, while `my corvane data` gets a folder added. A
    // drive root must not end up with two backslashes.
    const Case cases[] = {
        {L"D:\\Apps", L"D:\\Apps\\corvane"},
        {L"D:\\Apps\\\\", L"D:\\Apps\\corvane"},
        {L"D:\\Apps\\corvane\\", L"D:\\Apps\\corvane"},
        {L"D:\\Apps\\CORVANE", L"D:\\Apps\\CORVANE"},
        {L"D:\\my corvane data", L"D:\\my corvane data\\corvane"},
        {L"D:\\", L"D:\\corvane"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.install), InstallFolderFromChoice(c.chosen)) << testing::PrintToString(std::wstring(c.chosen));
}

}  // namespace
