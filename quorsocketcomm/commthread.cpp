// The request queue and the communication thread: after login this thread alone uses the
// connection. It sends queued requests one per pass, delivers every received frame as
// WM_SOCKET_DATA, reconnects and logs in again after an outage, and keeps the session alive.
#include "quorsocketcomm.h"

#include <objbase.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "commstate.h"

namespace {

// One queued request; the block comes from quor_memory_malloc.
struct RequestNode {
    RequestNode* next;
    uint32_t command;
    uint32_t length;
    uint32_t window;   // wire form; 0 = the main frame
    char payload[1];
};

// Requests waiting for the communication thread, plus the windows that have asked for something:
// replies are posted only to those (and to the main frame), never to a window the server names
// on its own.
class RequestQueue {
public:
    ~RequestQueue() { Clear(); }

    void PushBack(RequestNode* node) {
        quor::scoped_lock lock(cs_);
        node->next = nullptr;
        if (tail_) tail_->next = node;
        else head_ = node;
        tail_ = node;
    }
    void PushFront(RequestNode* node) {
        quor::scoped_lock lock(cs_);
        node->next = head_;
        head_ = node;
        if (!tail_) tail_ = node;
    }
    RequestNode* PopFront() {
        quor::scoped_lock lock(cs_);
        RequestNode* node = head_;
        if (node) {
            head_ = node->next;
            if (!head_) tail_ = nullptr;
            node->next = nullptr;
        }
        return node;
    }
    void DropMatching(uint32_t command, uint32_t window) {
        quor::scoped_lock lock(cs_);
        RequestNode* previous = nullptr;
        for (RequestNode* node = head_; node;) {
            RequestNode* next = node->next;
            if (node->command == command && node->window == window) {
                if (previous) previous->next = next;
                else head_ = next;
                if (tail_ == node) tail_ = previous;
                char* block = reinterpret_cast<char*>(node);
                quor_memory_release(block);
            } else {
                previous = node;
            }
            node = next;
        }
    }
    void Clear() {
        quor::scoped_lock lock(cs_);
        while (head_) {
            char* block = reinterpret_cast<char*>(head_);
            head_ = head_->next;
            quor_memory_release(block);
        }
        tail_ = nullptr;
        askers_.clear();
    }

    void NoteAsker(uint32_t window) {
        if (!window) return;
        quor::scoped_lock lock(cs_);
        ++askers_[window];
        // Windows come and go for the whole run: now and then forget the ones that are gone.
        if (++notes_ % 256 == 0) {
            for (auto it = askers_.begin(); it != askers_.end();)
                it = ::IsWindow(HwndFromWire(it->first)) ? std::next(it) : askers_.erase(it);
        }
    }
    bool IsAsker(uint32_t window) {
        quor::scoped_lock lock(cs_);
        return askers_.count(window) != 0;
    }
    void ForgetAsker(uint32_t window) {
        quor::scoped_lock lock(cs_);
        askers_.erase(window);
    }

private:
    quor::critical_section cs_;
    RequestNode* head_ = nullptr;
    RequestNode* tail_ = nullptr;
    std::map<uint32_t, unsigned long> askers_;
    unsigned long notes_ = 0;
};

RequestQueue g_queue;
quor::unique_event g_stop;
quor::unique_event g_queued(::CreateEventW(nullptr, FALSE, FALSE, nullptr));   // set by each new request
quor::unique_thread g_thread;
std::atomic<HWND> g_mainFrame{nullptr};
std::atomic<long> g_dropped{0};

void DefaultLocalTime(SYSTEMTIME* out) { ::GetLocalTime(out); }
std::atomic<void (*)(SYSTEMTIME*)> g_localTime{&DefaultLocalTime};
std::atomic<DWORD> g_retryWaitMs{3000};
std::atomic<void (*)()> g_retryWaitStarted{nullptr};

// What the thread posts by pointer lives in rings of static slots: a receiver that reads the
// text or the reply late still finds it intact after the thread has moved on or ended.
constexpr int kRingSlots = 16;
wchar_t g_statusRing[kRingSlots][255];
std::atomic<unsigned> g_statusNext{0};
char g_reloginRing[kRingSlots][kLoginReplySize];
std::atomic<unsigned> g_reloginNext{0};

const wchar_t* kLoginTexts[] = {
    L"发现网络问题，请联系客服！",          // any code without its own text
    L"您的帐号不存在，请重新输入！",        // 1
    L"您的账号已存在，请重新输入！",        // 2
    L"输入密码错误，请重新输入！",          // 3
    nullptr, nullptr,
    L"您的帐号被禁用，请联系客服！",        // 6
    L"您的账户权限不够，请联系客服！",      // 7
    L"文件读取失败，请稍候重试！",          // 8
    L"系统版本不匹配，请联系客服！",        // 9
    nullptr,
    L"本地缓存问题，请联系客服！",          // 11
    L"连接中断，请检查网络设置！",          // 12
    L"您的账户在另一地点登录，您被迫下线！",  // 13
};

const wchar_t* LoginText(uint32_t status) {
    if (status < sizeof kLoginTexts / sizeof kLoginTexts[0] && kLoginTexts[status]) return kLoginTexts[status];
    return kLoginTexts[0];
}

bool IsOurWindow(HWND window) {
    DWORD pid = 0;
    return ::IsWindow(window) && ::GetWindowThreadProcessId(window, &pid) && pid == ::GetCurrentProcessId();
}

// Writes the status text into the connection (where the main program reads it) and posts a copy.
void PostStatus(quorSocket* connection, WPARAM code, const wchar_t* format, const wchar_t* text) {
    _snwprintf(connection->m_status, 254, format, text);
    connection->m_status[254] = 0;
    wchar_t* slot = g_statusRing[g_statusNext.fetch_add(1) % kRingSlots];
    memcpy(slot, connection->m_status, sizeof connection->m_status);
    HWND main = g_mainFrame.load();
    if (main) ::PostMessageW(main, WM_STATUS_TEXT, code, reinterpret_cast<LPARAM>(slot));
}

// Hands one received payload to its window as a block the window owns.
void Deliver(unsigned long command, const char* payload, unsigned long length, HWND window) {
    HWND target = nullptr;
    const uint32_t wire = HwndToWire(window);
    if (wire == 0) {
        target = g_mainFrame.load();
    } else if (g_queue.IsAsker(wire)) {
        if (IsOurWindow(window)) target = window;
        else g_queue.ForgetAsker(wire);   // gone; its handle may be reused by someone else
    }
    if (!target) {
        ++g_dropped;
        return;
    }
    char* block = quor_memory_malloc((long)length);
    if (!block) {
        ++g_dropped;
        return;
    }
    if (length) memcpy(block, payload, length);
    if (!::PostMessageW(target, WM_SOCKET_DATA, command, reinterpret_cast<LPARAM>(block))) {
        quor_memory_release(block);
        ++g_dropped;
    }
}

RequestNode* NewNode(uint32_t command, const void* payload, uint32_t length, uint32_t window) {
    char* block = quor_memory_malloc((long)(offsetof(RequestNode, payload) + length + 1));
    if (!block) return nullptr;
    RequestNode* node = reinterpret_cast<RequestNode*>(block);
    node->next = nullptr;
    node->command = command;
    node->length = length;
    node->window = window;
    if (length) memcpy(node->payload, payload, length);
    node->payload[length] = 0;
    return node;
}

void ReleaseNode(RequestNode*& node) {
    char* block = reinterpret_cast<char*>(node);
    quor_memory_release(block);
    node = nullptr;
}

bool Stopping(DWORD waitMs) {
    return ::WaitForSingleObject(g_stop.get(), waitMs) == WAIT_OBJECT_0;
}

// The pause between reconnect attempts; the stop request cuts it short.
void WaitBeforeRetry() {
    if (auto started = g_retryWaitStarted.load()) started();
    Stopping(g_retryWaitMs.load());
}

DWORD WINAPI CommThread(void* parameter) {
    quorSocket* connection = static_cast<quorSocket*>(parameter);
    ::CoInitialize(nullptr);
    unsigned short counter = 100;
    SYSTEMTIME lastCheck = {};
    int lastMinute = 200;   // 200: not yet seen; 100: a keep-alive is due
    bool report = true;
    // Signalled while the connection has bytes to read (the socket is non-blocking meanwhile;
    // its send and receive loops wait for readiness themselves).
    quor::unique_event readable(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    SOCKET watched = INVALID_SOCKET;

    while (!Stopping(0)) {
        if (++counter > 10) {
            g_localTime.load()(&lastCheck);
            int reconnected = 0;
            if (!connection->check_connect(reconnected)) {
                if (report) {
                    PostStatus(connection, QUOR_STATUS_CONNECTION_LOST, L"%s", LoginText(kLoginStatusConnectionLost));
                    report = false;
                }
                WaitBeforeRetry();
                continue;
            }
            if (reconnected) {
                watched = INVALID_SOCKET;   // a new socket, possibly under the old handle value
                unsigned long command = cmd_userlogon, replyLength = 0;
                char* reply = connection->send_command(command, connection->m_login, kLoginRequestSize,
                                                       kLoginReplySize, replyLength, nullptr);
                if (!reply) {
                    // Nothing came back: wait as after a failed connect before the next attempt.
                    WaitBeforeRetry();
                    continue;
                }
                uint32_t status;
                memcpy(&status, reply, sizeof status);
                if (status != 0) {
                    connection->close();
                    PostStatus(connection, QUOR_STATUS_CONNECTION_LOST, L" 用户重新登录失败，%s", LoginText(status));
                    break;
                }
                char* copy = g_reloginRing[g_reloginNext.fetch_add(1) % kRingSlots];
                memcpy(copy, reply, kLoginReplySize);
                PostStatus(connection, QUOR_STATUS_CONNECTION_RESTORED, L"%s", L"用户重新登录成功。");
                if (HWND main = g_mainFrame.load()) ::PostMessageW(main, WM_RELOGIN_REPLY, 0, reinterpret_cast<LPARAM>(copy));
                lastMinute = 100;
                report = true;
            }
            counter = 0;
        }

        unsigned long command = 0, length = 0;
        HWND window = nullptr;
        int failed = 0;
        if (char* payload = connection->check_remote_data(command, length, window, failed)) {
            ::InterlockedExchangeAdd64(&_downloadBytes, (LONG64)length);
            if (command == cmd_session_end) {
                connection->close();
                connection->m_kicked = 1;
                PostStatus(connection, QUOR_STATUS_CONNECTION_LOST, L"%s", LoginText(kLoginStatusLoggedInElsewhere));
                break;
            }
            Deliver(command, payload, length, window);
        }
        if (failed) {
            counter = 100;
            continue;
        }

        if (lastMinute == 200) lastMinute = lastCheck.wMinute;
        RequestNode* node = nullptr;
        if (lastMinute == lastCheck.wMinute) {
            node = g_queue.PopFront();
            if (!node) {
                // Idle: nap for at most a millisecond, waking at once for a new request or for
                // incoming bytes, so neither waits for the nap to end.
                if (watched != connection->m_socket) {
                    watched = connection->m_socket;
                    if (watched != INVALID_SOCKET) ::WSAEventSelect(watched, readable.get(), FD_READ | FD_CLOSE);
                }
                HANDLE wake[3] = {g_stop.get(), g_queued.get(), readable.get()};
                ::WaitForMultipleObjects(watched != INVALID_SOCKET ? 3 : 2, wake, FALSE, 1);
                continue;
            }
        } else {
            lastMinute = lastCheck.wMinute;
            const char zero[4] = {};
            node = NewNode(cmd_activeping, zero, sizeof zero, 0);
            if (!node) continue;
        }
        if (connection->post_command(node->command, node->payload, node->length, HwndFromWire(node->window))) {
            ::InterlockedExchangeAdd64(&_uploadBytes, (LONG64)node->length);
            wchar_t line[96];
            _snwprintf(line, 95, L"post_command-%s,%d\r\n", quorCommandName(node->command), (int)node->length);
            line[95] = 0;
            ::OutputDebugStringW(line);
            ReleaseNode(node);
        } else {
            counter = 100;
            g_queue.PushFront(node);   // first to go after the reconnect
        }
    }

    connection->close();
    ::CoUninitialize();
    return 0;
}

}  // namespace

namespace quorcomm {
bool StopRequested() {
    return g_stop && ::WaitForSingleObject(g_stop.get(), 0) == WAIT_OBJECT_0;
}
}  // namespace quorcomm

extern "C" {

alignas(8) volatile __int64 _uploadBytes = 0;
alignas(8) volatile __int64 _downloadBytes = 0;

int quorSocketRequest(HWND window, unsigned long command, void* payload, unsigned long length, long flags) {
    if (length > kMaxFrameBytes || (length && !payload)) return 0;
    const uint32_t wire = HwndToWire(window);
    if (flags & 1) g_queue.DropMatching((uint32_t)command, wire);
    RequestNode* node = NewNode((uint32_t)command, payload, (uint32_t)length, wire);
    if (!node) return 0;
    g_queue.NoteAsker(wire);
    if (flags & 0x10) g_queue.PushFront(node);
    else g_queue.PushBack(node);
    ::SetEvent(g_queued.get());
    return 1;
}

void quorMainFrameSocketComm(HWND mainFrame) {
    g_mainFrame.store(mainFrame);
}

int quorSocketInit(quorSocket* connection) {
    if (!connection) return 0;
    if (g_thread) {
        // A thread that ended by itself (refused re-login, session ended) may be replaced.
        if (::WaitForSingleObject(g_thread.get(), 0) != WAIT_OBJECT_0) return 0;
        g_thread.reset();
    }
    g_stop.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!g_stop) return 0;
    g_thread.reset(::CreateThread(nullptr, 0, &CommThread, connection, 0, nullptr));
    if (!g_thread) {
        g_stop.reset();
        return 0;
    }
    return 1;
}

void quorSocketExit() {
    if (!g_thread) {
        g_stop.reset();
        return;
    }
    ::SetEvent(g_stop.get());
    // Every wait of the thread watches the stop event, so it ends on its own well within this.
    // It is never terminated, which could leave a lock or the allocator held; should it still
    // run, both handles are left to it rather than closed under it.
    if (::WaitForSingleObject(g_thread.get(), 3000) != WAIT_OBJECT_0) {
        g_thread.release();
        g_stop.release();
        return;
    }
    g_thread.reset();
    g_stop.reset();
}

void quorSocketByteCounts(__int64* uploaded, __int64* downloaded) {
    if (uploaded) *uploaded = ::InterlockedCompareExchange64(&_uploadBytes, 0, 0);
    if (downloaded) *downloaded = ::InterlockedCompareExchange64(&_downloadBytes, 0, 0);
}

}  // extern "C"

void quorSocketSetTestHooks(const quorSocketTestHooks* hooks) {
    g_localTime.store(hooks && hooks->localTime ? hooks->localTime : &DefaultLocalTime);
    g_retryWaitMs.store(hooks && hooks->retryWaitMs ? hooks->retryWaitMs : 3000);
    g_retryWaitStarted.store(hooks ? hooks->retryWaitStarted : nullptr);
}

long quorSocketDroppedFrames() {
    return g_dropped.load();
}

bool quorSocketThreadEnded(DWORD timeout_ms) {
    return !g_thread || ::WaitForSingleObject(g_thread.get(), timeout_ms) == WAIT_OBJECT_0;
}
