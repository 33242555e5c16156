// One running instance: a second start while the first is still at its login ends quietly; with
// the first one's main frame up it asks through the prompt, and either brings that window to the
// front or ends the first process (exit code 4) and goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CcorvaneApp.h"
#include "SkinHelpers.h"
#include "dialog_driver.h"
#include "quordatacache.h"
#include "quormemoryfactory.h"
#include "testkit.h"
#include "unique_handle.h"

namespace {

// A name of this test run, so that no real terminal is involved.
std::wstring InstanceName() { return L"corvane_instance_test_" + std::to_wstring(GetCurrentProcessId()); }

// A visible top-level window that carries the main frame's property under `name`.
HWND MakeMainFrame(const std::wstring& name) {
    HWND frame = CreateWindowExW(0, L"STATIC", L"main frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(frame, name.c_str(), reinterpret_cast<HANDLE>(1));
    return frame;
}

class Instance : public ::testing::Test {
protected:
    void SetUp() override {
        style = LoadStyleW(L"fskin\\config.xml");
        ASSERT_NE(style, nullptr);
        SetSkinStyle(style);
    }
    void TearDown() override {
        SetSkinStyle(nullptr);
        ReleaseStyle(style);
    }
    HSKINSTYLE style = nullptr;
};

}  // namespace

TEST_F(Instance, TheFirstStartGoesOnAndASecondDuringTheLoginEndsQuietly) {
    const std::wstring name = InstanceName();
    quor::unique_kernel first, second;
    EXPECT_EQ(checkSingleInstance(name.c_str(), first), InstanceCheck::kFirst);
    PromptAnswerer answerer(IDOK);
    EXPECT_EQ(checkSingleInstance(name.c_str(), second), InstanceCheck::kEndQuietly);
    testkit::PumpPending();
    EXPECT_TRUE(answerer.messages.empty()) << "no question while the first has no main frame";
    EXPECT_FALSE(second) << "the second lets go of the semaphore";
}

TEST_F(Instance, WithTheMainFrameUpCancelBringsItToTheFront) {
    const std::wstring name = InstanceName();
    quor::unique_kernel first, second;
    ASSERT_EQ(checkSingleInstance(name.c_str(), first), InstanceCheck::kFirst);
    HWND frame = MakeMainFrame(name);
    PromptAnswerer answerer(IDCANCEL);
    EXPECT_EQ(checkSingleInstance(name.c_str(), second), InstanceCheck::kEndQuietly);
    EXPECT_EQ(answerer.messages, std::vector<std::wstring>{L"程序正在运行，是否关闭重新打开?"});
    EXPECT_TRUE(IsZoomed(frame));
    DestroyWindow(frame);
}

// Not a test of its own: the other instance for the next test, started as a second process.
TEST(InstanceHelper, DISABLED_HoldsAMainFrame) {
    const wchar_t* name = _wgetenv(L"CORVANE_INSTANCE_NAME");
    ASSERT_NE(name, nullptr);
    quor::unique_kernel semaphore(CreateSemaphoreW(nullptr, 1, 1, name));
    HWND frame = MakeMainFrame(name);
    testkit::PumpUntil([] { return false; }, 60000);   // until it is ended from outside
    DestroyWindow(frame);
}

TEST_F(Instance, WithTheMainFrameUpOkEndsTheOtherProgram) {
    const std::wstring name = InstanceName() + L"_ok";
    SetEnvironmentVariableW(L"CORVANE_INSTANCE_NAME", name.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_filter=InstanceHelper.DISABLED_HoldsAMainFrame --gtest_also_run_disabled_tests";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    quor::unique_kernel process(pi.hProcess), thread(pi.hThread);
    ASSERT_TRUE(testkit::PumpUntil([&] { return findRunningMainFrame(name.c_str()) != nullptr; }, 30000));

    quor::unique_kernel semaphore;
    PromptAnswerer answerer(IDOK);
    EXPECT_EQ(checkSingleInstance(name.c_str(), semaphore), InstanceCheck::kGoOn);
    ASSERT_EQ(WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    EXPECT_EQ(code, 4u);
    EXPECT_TRUE(semaphore) << "this instance keeps the semaphore";
}

namespace {

// Copies the folder `from` (the program's skin) into `to`, sub-folders included.
void CopyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW fd;
    quor::unique_find find(FindFirstFileW((from + L"\\*").c_str(), &fd));
    if (!find) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CopyTree(from + L"\\" + name, to + L"\\" + name);
        else CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
    } while (FindNextFileW(find.get(), &fd));
}

bool Overwrite(const std::wstring& path, const std::string& bytes) {
    quor::unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), (DWORD)bytes.size(), &written, nullptr) && written == bytes.size();
}

// What prepareHome changes for the process, put back afterwards.
class StartUpScope {
public:
    StartUpScope() {
        GetCurrentDirectoryW(MAX_PATH, folder_);
        wcsncpy(home_, __main_home__, MAX_PATH);
        wcsncpy(system_, __iniSysConfig__, MAX_PATH);
        wcsncpy(html_, __iniHtmlConfig__, MAX_PATH);
    }
    ~StartUpScope() {
        SetCurrentDirectoryW(folder_);
        wcsncpy(__main_home__, home_, MAX_PATH);
        wcsncpy(__iniSysConfig__, system_, MAX_PATH);
        wcsncpy(__iniHtmlConfig__, html_, MAX_PATH);
    }

private:
    wchar_t folder_[MAX_PATH] = {}, home_[MAX_PATH] = {}, system_[MAX_PATH] = {}, html_[MAX_PATH] = {};
};

std::string LogOf(const testkit::TempHome& home) {
    WIN32_FIND_DATAW fd;
    quor::unique_find find(FindFirstFileW(home.File(L"log\\*.log").c_str(), &fd));
    return find ? testkit::ReadFileBytes(home.File(L"log\\") + fd.cFileName) : std::string();
}

}  // namespace

TEST(ProgramSkin, ASkinThatCannotBeLoadedIsNamedToTheUserAndLogged) {
    const std::string junk = "\x89PNG\r\n\x1a\n\xff\xfe\x00 not a picture";
    struct Case {
        const char* what;
        const wchar_t* damaged;   // file of fskin\ overwritten with junk; null: no fskin at all
        const wchar_t* named;     // the file the message and the log name; null: the skin loads
    } cases[] = {
        {"a sound skin", L"", nullptr},
        {"no skin folder", nullptr, L"config.xml"},
        {"a corrupt config.xml", L"config.xml", L"config.xml"},
        {"a corrupt picture", L"icons\\logo.png", L"logo.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempHome home;
        if (c.damaged) {
            CopyTree(L"fskin", home.File(L"fskin"));
            if (*c.damaged) {
                ASSERT_TRUE(Overwrite(home.File(std::wstring(L"fskin\\") + c.damaged), junk));
            }
        }
        StartUpScope scope;
        prepareHome(home.path());
        std::vector<std::wstring> told;
        HSKINSTYLE style = loadProgramSkin(home.path(), [&told](const std::wstring& text) { told.push_back(text); });
        set_logdir(nullptr);   // closes the log before its folder goes
        if (!c.named) {
            EXPECT_NE(style, nullptr);
            EXPECT_TRUE(told.empty());
            ReleaseStyle(style);
            continue;
        }
        EXPECT_EQ(style, nullptr);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(L"界面文件无法加载"), std::wstring::npos) << testing::PrintToString(told[0]);
        EXPECT_NE(told[0].find(c.named), std::wstring::npos) << testing::PrintToString(told[0]);
        const std::string log = LogOf(home);
        const std::wstring named = c.named;
        EXPECT_NE(log.find(std::string(named.begin(), named.end())), std::string::npos) << log;
    }
}
