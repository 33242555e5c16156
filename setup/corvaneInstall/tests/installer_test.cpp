// The install worker on a thread of its own, reporting to a recorder window: what it writes to
// the kit and install folders, its shortcuts and registry entries, and how it ends on failure.
#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "CInstaller.h"
#include "InstallManifest.h"
#include "InstallPaths.h"
#include "KitUnpack.h"
#include "TestFiles.h"
#include "ZipBuilder.h"
#include "testkit.h"

namespace {

// loaded tells an unreadable link from one whose fields are empty; the fields mean something only
// when it is true.
struct ShortcutInfo {
    bool loaded = false;
    std::wstring target, arguments;
    WORD hotKey = 0;
};

// Reads a link back through the same COM interfaces that wrote it. Each level is entered only when
// the call before it succeeded, so what was obtained is released on every path.
ShortcutInfo ReadShortcut(const std::wstring& path) {
    ShortcutInfo info;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, (void**)&link))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file))) {
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
                wchar_t text[MAX_PATH] = {};
                // SLGP_RAWPATH returns the path as stored, without expanding environment
                // variables.
                link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
                info.target = text;
                link->GetArguments(text, MAX_PATH);
                info.arguments = text;
                link->GetHotkey(&info.hotKey);
                info.loaded = true;
            }
            file->Release();
        }
        link->Release();
    }
    ::CoUninitialize();
    return info;
}

std::wstring ReadText(HKEY root, const std::wstring& key, const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    // In bytes, and one character short of the zeroed buffer, so the text stays terminated.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return L"<missing>";
    return value;
}

// Gives each test an installer whose folders lie under a temporary home and whose registry entries
// lie under a private key. Results are read from the messages the recorder window collected.
class InstallerTest : public ::testing::Test {
protected:
    testkit::TempHome home;
    testkit::RecorderWindow recorder;
    // The process id keeps test programs running side by side out of each other's keys.
    std::wstring testKey = L"Software\\corvane_installer_test_" + std::to_wstring(::GetCurrentProcessId());
    std::wstring install = home.File(L"Program Files\\corvane");
    std::wstring desktop = home.File(L"Desktop");
    std::wstring programs = home.File(L"Programs");
    std::wstring kit = home.File(L"AppData\\corvane");
    // Declared last and so destroyed first: its destructor ends the worker while the recorder and
    // the home still exist.
    CInstaller installer;

    void SetUp() override {
        // Marks the folders as given, so Prepare does not ask for the user's real desktop, menu
        // and kit folder.
        installer.SetFolders(desktop, programs, kit);
        installer.SetRegistryPlace(RegistryPlace{HKEY_CURRENT_USER, testKey + L"\\Product", testKey + L"\\Uninstall"});
    }
    void TearDown() override {
        // The worker has to end first, or it could write entries after the key is deleted.
        installer.Stop();
        ::RegDeleteTreeW(HKEY_CURRENT_USER, testKey.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, testKey.c_str());
    }
    std::vector<WPARAM> Progress() const {
        std::vector<WPARAM> steps;
        for (const auto& m : recorder.messages())
            if (m.msg == WM_INSTALL_PROGRESS) steps.push_back(m.wParam);
        return steps;
    }
    const testkit::RecordedMessage* Finished() const {
        for (const auto& m : recorder.messages())
            if (m.msg == WM_INSTALL_FINISHED) return &m;
        return nullptr;
    }
    // A failed ASSERT here leaves only this helper, not the test that called it, which is why
    // tests check Finished() for null again.
    void Run() {
        installer.Prepare(recorder.hwnd(), install.c_str());
        ASSERT_TRUE(installer.Start());
        // The limit of 30 seconds is far above the 3 seconds or so that a blocked kit file costs.
        ASSERT_TRUE(recorder.WaitFor(WM_INSTALL_FINISHED, 1, 30000));
        installer.Stop();
        testkit::PumpPending();
    }
};

TEST_F(InstallerTest, InstallsTheProductWithShortcutsAndUninstallEntry) {
    Run();
    // The exact list proves order as well as count: a step missing, doubled or out of turn fails.
    EXPECT_EQ((std::vector<WPARAM>{0, 30, 80, 90, 100}), Progress());
    ASSERT_NE(nullptr, Finished());
    EXPECT_EQ(1u, Finished()->wParam);
    EXPECT_EQ(INSTALL_OK, Finished()->lParam);

    EXPECT_EQ("stand-in for the terminal program\n", testkit::ReadFileBytes(install + L"\\corvane.exe"));
    EXPECT_EQ("<skin/>\n", testkit::ReadFileBytes(install + L"\\skin\\config.xml"));
    EXPECT_TRUE(::GetFileAttributesW((install + L"\\log").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    std::vector<std::wstring> listed = ReadManifest(install);
    for (const wchar_t* name : {L"corvane.exe", L"skin\\config.xml", L"log\\", L"quormemoryfactory.dll"})
        EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), name)) << testing::PrintToString(std::wstring(name));

    // The kit keeps the uninstaller; the product archive is gone once unpacked.
    EXPECT_EQ("stand-in uninstaller\n", testkit::ReadFileBytes(kit + L"\\uninstall.exe"));
    EXPECT_FALSE(Exists(kit + L"\\corvane_install.zip"));

    ShortcutInfo onDesktop = ReadShortcut(desktop + L"\\Corvane贵金属.lnk");
    ASSERT_TRUE(onDesktop.loaded);
    EXPECT_EQ(0, _wcsicmp((install + L"\\corvane.exe").c_str(), onDesktop.target.c_str())) << onDesktop.target;
    // The low byte 0x52 is the letter R, the high byte 0x03 is HOTKEYF_SHIFT (1) plus
    // HOTKEYF_CONTROL (2).
    EXPECT_EQ(0x0352, onDesktop.hotKey);
    ShortcutInfo inMenu = ReadShortcut(programs + L"\\Corvane贵金属\\Corvane贵金属.lnk");
    ASSERT_TRUE(inMenu.loaded);
    EXPECT_EQ(0, _wcsicmp((install + L"\\corvane.exe").c_str(), inMenu.target.c_str()));
    ShortcutInfo remover = ReadShortcut(programs + L"\\Corvane贵金属\\卸载Corvane贵金属.lnk");
    ASSERT_TRUE(remover.loaded);
    EXPECT_EQ(0, _wcsicmp((kit + L"\\uninstall.exe").c_str(), remover.target.c_str())) << remover.target;
    EXPECT_EQ(L"--uninstall", remover.arguments);
    EXPECT_EQ(0, remover.hotKey);

    std::wstring entry = testKey + L"\\Uninstall";
    EXPECT_EQ(L"Corvane贵金属", ReadText(HKEY_CURRENT_USER, entry, L"DisplayName"));
    EXPECT_EQ(L"\"" + kit + L"\\uninstall.exe\"", ReadText(HKEY_CURRENT_USER, entry, L"UninstallString"));
    EXPECT_EQ(install + L"\\corvane.exe", ReadText(HKEY_CURRENT_USER, entry, L"DisplayIcon"));
    EXPECT_EQ(L"1.5.8601", ReadText(HKEY_CURRENT_USER, entry, L"DisplayVersion"));
    for (const wchar_t* value : {L"Publisher", L"URLInfoAbout"})
        EXPECT_NE(L"<missing>", ReadText(HKEY_CURRENT_USER, entry, value)) << value;
}

TEST_F(InstallerTest, WithoutTheDesktopBoxOnlyTheMenuShortcuts) {
    // Only the desktop block of CreateShortcuts tests this setting; the menu links do not depend
    // on it.
    installer.SetDesktopShortcut(0);
    Run();
    EXPECT_FALSE(Exists(desktop + L"\\Corvane贵金属.lnk"));
    EXPECT_TRUE(Exists(programs + L"\\Corvane贵金属\\Corvane贵金属.lnk"));
    EXPECT_TRUE(Exists(programs + L"\\Corvane贵金属\\卸载Corvane贵金属.lnk"));
}

TEST_F(InstallerTest, MissingResourcesEndTheRunWithAFailure) {
    // kernel32.dll carries none of the installer's resources, so the first file already comes back
    // Missing. That is not retried, and the run ends before step 30.
    installer.SetResourceModule(::GetModuleHandleW(L"kernel32.dll"));
    Run();
    ASSERT_NE(nullptr, Finished());
    EXPECT_EQ(0u, Finished()->wParam);
    EXPECT_EQ(INSTALL_E_RESOURCE, Finished()->lParam);
    EXPECT_EQ((std::vector<WPARAM>{0}), Progress());
    EXPECT_FALSE(Exists(install + L"\\corvane.exe"));
}

TEST_F(InstallerTest, AKitFileHeldOpenFailsAfterBoundedTries) {
    ASSERT_TRUE(CreateFolderChain(kit));
    // Share mode 0 refuses every other open while the handle lives. The archive comes before this
    // file, so only the second one uses up its ten tries.
    HANDLE held = ::CreateFileW((kit + L"\\uninstall.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    Run();
    ::CloseHandle(held);
    ASSERT_NE(nullptr, Finished());
    EXPECT_EQ(0u, Finished()->wParam);
    EXPECT_EQ(INSTALL_E_KIT_WRITE, Finished()->lParam);
}

// What the user is told depends on whose fault an entry that did not land is: a name or
// contents the archive spoils is a damaged download, not a file in use.
TEST(InstallFailure, EntriesTheArchiveSpoilsAreToldApartFromFilesTheFolderRefuses) {
    // The checksum can only be compared once the 5000 bytes are unpacked, so this entry has a good
    // name and fails on its contents.
    ZipEntrySpec badCrc;
    badCrc.name = "app.dll";
    badCrc.data = std::string(5000, 'n');
    badCrc.deflate = true;
    badCrc.corruptCrc = true;
    struct Case {
        const char* what;
        std::function<void(ZipBuilder&)> entries;
        const wchar_t* folderInTheWay;   // a folder where an entry's file would go
        LPARAM failure;
    } cases[] = {
        {"a sound archive", [](ZipBuilder& z) { z.AddFile("corvane.exe", "program"); }, nullptr, INSTALL_OK},
        {"a device name", [](ZipBuilder& z) { z.AddFile("corvane.exe", "program").AddFile("CON", "x"); }, nullptr,
         INSTALL_E_ARCHIVE_ENTRIES},
        {"a name with a trailing dot", [](ZipBuilder& z) { z.AddFile("x9.", "x"); }, nullptr, INSTALL_E_ARCHIVE_ENTRIES},
        {"a wrong checksum", [&](ZipBuilder& z) { z.Add(badCrc); }, nullptr, INSTALL_E_ARCHIVE_ENTRIES},
        {"a folder in the way", [](ZipBuilder& z) { z.AddFile("corvane.exe", "program"); }, L"corvane.exe",
         INSTALL_E_FILES},
    };
    // A fresh home for each case keeps the files of one from standing in another's way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempHome home;
        const std::wstring zip = home.File(L"product.zip"), target = home.File(L"target");
        ZipBuilder z;
        c.entries(z);
        ASSERT_TRUE(z.WriteTo(zip));
        ASSERT_TRUE(CreateFolderChain(target));
        // A file cannot be created where a folder of the same name stands. The archive is sound
        // here, so the entry counts as failed and not as refused.
        if (c.folderInTheWay) {
            ASSERT_TRUE(::CreateDirectoryW((target + L"\\" + c.folderInTheWay).c_str(), nullptr));
        }
        const UnpackReport report = UnpackArchive(zip, target);
        EXPECT_EQ(installFailureOf(report), c.failure);
    }
    // A report nobody filled in has opened false, which installFailureOf tests before the lists.
    UnpackReport missing;
    EXPECT_EQ(installFailureOf(missing), INSTALL_E_ARCHIVE) << "an archive that does not open";
}

TEST_F(InstallerTest, StoppingEndsTheWorkerWithoutAResult) {
    installer.Prepare(recorder.hwnd(), install.c_str());
    ASSERT_TRUE(installer.Start());
    installer.Stop();   // returns only once the thread has ended
    // Works because Stop gave up the thread handle and Start resets the flag and the event;
    // Prepare's settings are still in place.
    EXPECT_TRUE(installer.Start());   // a stopped installer can run again
    ASSERT_TRUE(recorder.WaitFor(WM_INSTALL_FINISHED, 1, 30000));
}

}  // namespace
