// Skinned windows belong to the thread that runs them: calls from another thread are refused and
// logged, and SkinRunOnUiThread is how another thread gets work (a modal dialog) done there.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "quorguibase.h"
#include "quormemoryfactory.h"
#include "skin_fixture.h"

namespace {

using skintest::HostWindow;
using skintest::TempSkin;

const wchar_t kConfig[] =
    L"<skin>\n"
    L"  <window name=\"w\" width=\"200\" height=\"100\">\n"
    L"    <list name=\"list\">\n"
    L"      <static name=\"row_\" height=\"20\" visible=\"0\"/>\n"
    L"    </list>\n"
    L"    <static name=\"label\" height=\"20\" text=\"行情\"/>\n"
    L"  </window>\n"
    L"</skin>\n";

// The log of the test's folder as UTF-8 text.
std::string ReadLog(const testkit::TempHome& home) {
    WIN32_FIND_DATAW fd;
    quor::unique_find find(::FindFirstFileW(home.File(L"log\\*.log").c_str(), &fd));
    if (!find) return {};
    return testkit::ReadFileBytes(home.File(L"log\\") + fd.cFileName);
}

class SkinThreads : public ::testing::Test {
protected:
    void SetUp() override {
        set_logdir(logHome_.path().c_str());
        ASSERT_NE(skin_.Load(kConfig), nullptr);
        ASSERT_TRUE(WindowManager_Attach(skin_.handle(), host_.hwnd(), L"w"));
        label_ = GetPluginByName(host_.hwnd(), L"label");
    }
    void TearDown() override { set_logdir(nullptr); }   // closes the file before its folder goes

    // Runs `work` on a thread of its own while this (the UI) thread keeps pumping messages.
    void OnWorker(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            work();
            done = true;
        });
        EXPECT_TRUE(testkit::PumpUntil([&] { return done.load(); }));
        worker.join();
    }

    testkit::TempHome logHome_;
    TempSkin skin_;
    HostWindow host_;
    SkinPlugin* label_ = nullptr;
};

TEST_F(SkinThreads, CallsFromAThreadThatDoesNotOwnTheWindowAreRefusedAndLogged) {
    SkinPlugin* list = GetPluginByName(host_.hwnd(), L"list");
    SkinPlugin* templ = GetPluginByName(host_.hwnd(), L"row_");
    struct Seen {
        SkinPlugin* found = reinterpret_cast<SkinPlugin*>(1);
        SkinPlugin* clone = reinterpret_cast<SkinPlugin*>(1);
        BOOL attached = TRUE, gotRect = TRUE;
        std::wstring text = L"?";
        DWORD thread = 0;
    } seen;
    HostWindow other;   // a window of this thread the worker tries to skin
    OnWorker([&] {
        seen.thread = ::GetCurrentThreadId();
        seen.found = GetPluginByName(host_.hwnd(), L"label");
        label_->SetText(L"改了");
        seen.text = label_->GetText();
        Plugin_SetVisible(label_, 0);
        seen.clone = Plugin_Clone(templ, list, templ);
        RECT r{};
        seen.gotRect = Plugin_GetRect(label_, &r);
        seen.attached = WindowManager_Attach(skin_.handle(), other.hwnd(), L"w");
        Plugin_Delete(label_);
    });
    EXPECT_EQ(seen.found, nullptr);
    EXPECT_EQ(seen.text, L"");
    EXPECT_EQ(seen.clone, nullptr);
    EXPECT_FALSE(seen.gotRect);
    EXPECT_FALSE(seen.attached);
    // Nothing changed: on its own thread the window is as it was.
    EXPECT_EQ(GetPluginByName(host_.hwnd(), L"label"), label_);
    EXPECT_STREQ(label_->GetText(), L"行情");
    EXPECT_TRUE(Plugin_IsVisible(label_));
    EXPECT_EQ(list->GetChildCount(), 1);
    EXPECT_EQ(GetPluginByName(other.hwnd(), L"w"), nullptr);

    // Each refusal is one line that names the call, the calling thread and the window's thread.
    const std::string log = ReadLog(logHome_);
    const std::string threads = "called on thread " + std::to_string(seen.thread) + ", but window";
    const std::string owner = "belongs to thread " + std::to_string(::GetCurrentThreadId());
    for (const char* call : {"GetPluginByName refused", "SetText refused", "GetText refused",
                             "Plugin_SetVisible refused", "Plugin_Clone refused", "Plugin_GetRect refused",
                             "WindowManager_Attach refused", "Plugin_Delete refused"}) {
        size_t at = log.find(call);
        ASSERT_NE(at, std::string::npos) << call << " in:\n" << log;
        std::string line = log.substr(at, log.find('\n', at) - at);
        EXPECT_NE(line.find(threads), std::string::npos) << line;
        EXPECT_NE(line.find(owner), std::string::npos) << line;
    }
}

TEST_F(SkinThreads, AWorkerGetsItsCallRunOnTheUiThread) {
    struct Call {
        HWND window;
        DWORD ranOn = 0;
        std::wstring text;
    } call = {host_.hwnd()};
    INT_PTR result = 0;
    OnWorker([&] {
        result = SkinRunOnUiThread(host_.hwnd(), [](void* p) -> INT_PTR {
            auto* c = static_cast<Call*>(p);
            c->ranOn = ::GetCurrentThreadId();
            // On the UI thread every call of the library works.
            SkinPlugin* label = GetPluginByName(c->window, L"label");
            c->text = label ? label->GetText() : L"";
            return IDOK;
        }, &call);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(call.ranOn, ::GetCurrentThreadId());
    EXPECT_EQ(call.text, L"行情");

    // Called on the UI thread itself, it simply runs.
    call.ranOn = 0;
    EXPECT_EQ(SkinRunOnUiThread(host_.hwnd(), [](void* p) -> INT_PTR {
        static_cast<Call*>(p)->ranOn = ::GetCurrentThreadId();
        return 7;
    }, &call), 7);
    EXPECT_EQ(call.ranOn, ::GetCurrentThreadId());
}

TEST_F(SkinThreads, RunOnUiThreadRefusesWhatItCannotRun) {
    HostWindow plain;   // not skinned
    bool ran = false;
    auto mark = [](void* p) -> INT_PTR {
        *static_cast<bool*>(p) = true;
        return 1;
    };
    INT_PTR noCall = 0, unskinned = 0, noWindow = 0;
    OnWorker([&] {
        noCall = SkinRunOnUiThread(host_.hwnd(), nullptr, nullptr);
        unskinned = SkinRunOnUiThread(plain.hwnd(), mark, &ran);
        noWindow = SkinRunOnUiThread(nullptr, mark, &ran);
    });
    EXPECT_EQ(noCall, -1);
    EXPECT_EQ(unskinned, -1);
    EXPECT_EQ(noWindow, -1);
    EXPECT_FALSE(ran);

    // A message of the same number that names no waiting call is ignored, not followed.
    const UINT message = ::RegisterWindowMessageW(L"quorguibase.RunOnUiThread");
    EXPECT_EQ(::SendMessageW(host_.hwnd(), message, 0, reinterpret_cast<LPARAM>(&ran)), 0);
    EXPECT_FALSE(ran);
}

TEST_F(SkinThreads, AWindowDestroyedBeforeTheCallRanGivesMinusOne) {
    // The worker's request waits in the UI thread's queue; the window goes before the UI thread
    // pumps again, so the call never runs, and the worker is answered rather than left waiting.
    HWND window = host_.hwnd();
    std::atomic<bool> done{false};
    bool ran = false;
    INT_PTR result = 0;
    std::thread worker([&] {
        result = SkinRunOnUiThread(window, [](void* p) -> INT_PTR {
            *static_cast<bool*>(p) = true;
            return 1;
        }, &ran);
        done = true;
    });
    const ULONGLONG giveUp = ::GetTickCount64() + 5000;
    while (!(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) && ::GetTickCount64() < giveUp)
        ::SwitchToThread();
    ASSERT_TRUE(HIWORD(::GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) << "the request never arrived";
    ::DestroyWindow(window);
    EXPECT_TRUE(testkit::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(result, -1);
}

}  // namespace
