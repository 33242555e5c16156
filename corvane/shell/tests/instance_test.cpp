// One running instance: a second start while the first is still at its login ends quietly; with
// the first one's main frame up it asks through the prompt, and either brings that window to the
// front or ends the first process (exit code 4) and goes on.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "CcorvaneApp.h"
#include "SkinHelpers.h"
#include "dialog_driver.h"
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
