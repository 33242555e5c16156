// Skinned windows belong to the thread that runs them (the UI thread). Another thread that needs
// one, such as a login worker showing a prompt, hands the whole job to that thread: it sends the
// window a private message carrying the call and waits until the call has run there.
#include "quormemoryfactory.h"
#include "skin_internal.h"

namespace skin {
namespace {

struct UiCall {
    SkinUiCall call;
    void* context;
    INT_PTR result;
    bool ran;
};

UINT UiCallMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"quorguibase.RunOnUiThread");
    return message;
}

// Calls on their way: the message's lParam is only followed when it names one of them, so a
// stray or foreign message with the same number can never make the UI thread jump anywhere.
LockedSet<UiCall*>& Pending() {
    static LockedSet<UiCall*> pending;
    return pending;
}

}  // namespace

bool RunQueuedUiCall(UINT msg, LPARAM lParam, LRESULT* result) {
    if (msg != UiCallMessage() || msg == 0) return false;
    auto* c = reinterpret_cast<UiCall*>(lParam);
    if (!Pending().Contains(c) || c->ran) return true;
    // The waiting thread removes the call only after this message has returned.
    c->ran = true;
    c->result = c->call(c->context);
    *result = 0;
    return true;
}

}  // namespace skin

using namespace skin;

extern "C" INT_PTR SkinRunOnUiThread(HWND window, SkinUiCall call, void* context) {
    DWORD process = 0;
    DWORD owner = window ? ::GetWindowThreadProcessId(window, &process) : 0;
    if (!call || !owner || process != ::GetCurrentProcessId() || !SkinWindow::IsSkinned(window)) {
        write_log(L"quorguibase: SkinRunOnUiThread refused: window %p is no skinned window of this process",
                  (void*)window);
        return -1;
    }
    if (owner == ::GetCurrentThreadId()) return call(context);
    UiCall c = {call, context, -1, false};
    Pending().Insert(&c);
    // The UI thread runs the call inside whatever loop it is pumping, a modal one included.
    ::SendMessageW(window, UiCallMessage(), 0, reinterpret_cast<LPARAM>(&c));
    Pending().Erase(&c);
    return c.ran ? c.result : -1;
}
