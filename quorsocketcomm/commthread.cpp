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

    // False when the queue is closed: the node stays the caller's.
    bool PushBack(RequestNode* node) {
        quor::scoped_lock lock(cs_);
        if (closed_) return false;
        node->next = nullptr;
        if (tail_) tail_->next = node;
        else head_ = node;
        tail_ = node;
        return true;
    }
    bool PushFront(RequestNode* node) {
        quor::scoped_lock lock(cs_);
        if (closed_) return false;
        node->next = head_;
        head_ = node;
        if (!tail_) tail_ = node;
        return true;
    }
    bool Empty() {
        quor::scoped_lock lock(cs_);
        return head_ == nullptr;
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
        ReleaseAll();
        askers_.clear();
    }
    // The session is over and no thread will send again: what waits is released, and what comes
    // later is refused, under the lock that every push takes, so no request slips in between.
    void Close() {
        quor::scoped_lock lock(cs_);
        ReleaseAll();
        closed_ = true;
    }
    void Open() {
        quor::scoped_lock lock(cs_);
        closed_ = false;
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
    void ReleaseAll() {
        while (head_) {
            char* block = reinterpret_cast<char*>(head_);
            head_ = head_->next;
            quor_memory_release(block);
        }
        tail_ = nullptr;
    }

    quor::critical_section cs_;
    RequestNode* head_ = nullptr;
    RequestNode* tail_ = nullptr;
    bool closed_ = false;
    std::map<uint32_t, unsigned long> askers_;
    unsigned long notes_ = 0;
};

RequestQueue g_queue;
quor::unique_event g_stop;
// Mirrors the stop event for the checks that must not wait: reading it costs no system call
// (under Wine every event test is a round trip to the server), so every pass and every slice of
// a blocking wait can look at it. Set before the event, cleared when a thread is started.
std::atomic<bool> g_stopAsked{false};
quor::unique_event g_queued(::CreateEventW(nullptr, FALSE, FALSE, nullptr));   // set by each new request
quor::unique_thread g_thread;
std::atomic<HWND> g_mainFrame{nullptr};
// The taker of window-0 frames (quorMainFrameTaker); its lock is held around every call so that
// replacing it waits for a call in progress.
quor::critical_section g_takerLock;
quorFrameTaker g_taker = nullptr;
void* g_takerContext = nullptr;
std::atomic<long> g_dropped{0};
std::atomic<long> g_relogins{0};

void DefaultLocalTime(SYSTEMTIME* out) { ::GetLocalTime(out); }
std::atomic<void (*)(SYSTEMTIME*)> g_localTime{&DefaultLocalTime};
std::atomic<DWORD> g_retryWaitMs{3000};
constexpr DWORD kRetryWaitLongestMs = 60000;   // the pause between attempts grows up to a minute
std::atomic<DWORD> g_keepAliveAnswerMs{15000};  // a keep-alive unanswered this long drops the link
std::atomic<void (*)()> g_retryWaitStarted{nullptr};
std::atomic<bool (*)(const char*, in_addr*)> g_resolver{nullptr};   // null: the system's lookup

// Status texts are posted by pointer into a ring of static slots: a receiver that reads a text
// late still finds it intact after the thread has moved on or ended. The re-login reply is a
// block of its own that the receiver releases: a flapping line can never overwrite a reply that
// waits in the queue.
constexpr int kRingSlots = 16;
wchar_t g_statusRing[kRingSlots][255];
std::atomic<unsigned> g_statusNext{0};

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
    if (wire == 0) {
        quor::scoped_lock lock(g_takerLock);
        if (g_taker) {
            if (!g_taker(g_takerContext, command, block)) {
                quor_memory_release(block);
                ++g_dropped;
            }
            return;
        }
    }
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

bool StopAsked() { return g_stopAsked.load(std::memory_order_acquire); }

// The pause before reconnect attempt number `failures` + 1 of one outage: the set pause, doubled
// after each failed attempt up to a minute (or the set pause, when that is longer). The stop
// request cuts it short.
void WaitBeforeRetry(unsigned failures) {
    if (auto started = g_retryWaitStarted.load()) started();
    const DWORD base = g_retryWaitMs.load();
    const DWORD longest = base > kRetryWaitLongestMs ? base : kRetryWaitLongestMs;
    DWORD wait = base;
    for (unsigned i = 0; i < failures && wait < longest; ++i) wait = wait > longest / 2 ? longest : wait * 2;
    Stopping(wait);
}

// Statuses of a login reply that refuse the account itself (unknown, wrong password, disabled,
// not entitled): asking again cannot help, so the session ends and the user is told. Any other
// status (a file the server could not read, a version it does not take, codes without a text)
// is the server's trouble of the moment and the re-login is tried again.
bool RefusesTheAccount(uint32_t status) {
    return status == 1 || status == 2 || status == 3 || status == 6 || status == 7;
}

// Frames that may come ahead of the login reply on a new connection (pushes of the server that
// do not wait for the login); the reply is read past this many of them.
constexpr int kStrayFramesBeforeLogin = 64;

// The work of the communication thread. Every pass does, in this order: the connection check
// (re-login after a reconnect) when one is due, the receipt of at most one frame, and the sending
// of the keep-alive or of one queued request. A pass with nothing to do waits for a request, for
// bytes on the socket or for the stop, so neither a request nor a reply waits on a timer.
// A pass asks the socket for a frame only when one may be there and no wait would see it first:
// not right after a wait that ended for a queued request while the socket had signalled nothing,
// and not after the last queued request went out (the pass that follows finds nothing to send
// and waits on the socket's readiness). After a frame it always looks again: frames that arrived
// together are not signalled one by one. Each look at the socket is a system call, and under Wine
// a round trip to the server that a request or a reply would wait behind.
class CommLoop {
public:
    explicit CommLoop(quorSocket* connection)
        : connection_(connection), readable_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    // True when the session ended (the server ended it or refused the re-login), false when the
    // stop was asked for.
    bool Run() {
        while (!StopAsked()) {
            if (KeepAliveUnanswered()) {
                connection_->close();
                LinkLost(L"keep-alive unanswered");
            }
            if (CheckDue()) {
                const Check check = CheckConnection();
                if (check == Check::EndThread) return true;
                if (check == Check::TryAgain) continue;
            }
            bool received = false;
            if (mayBeReadable_) {
                const Receive receive = ReceiveOneFrame(received);
                if (receive == Receive::EndThread) return true;
                if (receive == Receive::Failed) {
                    LinkLost(L"connection closed while receiving");
                    continue;
                }
            }
            if (SendKeepAliveOrNextRequest()) {
                // Before another request goes out at once, or after a frame (the next one may
                // already be here), the socket is looked at; else the wait that comes next
                // watches it anyway.
                mayBeReadable_ = received || !g_queue.Empty();
            } else if (received) {
                mayBeReadable_ = true;   // frames that came together are read one per pass
            } else {
                WaitForWork();
            }
        }
        return false;
    }

private:
    enum class Check { Healthy, TryAgain, EndThread };
    enum class Receive { NothingOrDelivered, Failed, EndThread };

    // The connection is checked on the first pass, every kCheckEvery passes after a healthy
    // check, at every pass after a failure, and after an idle wait ran out (so the minute is
    // read again for the keep-alive while nothing else happens).
    static constexpr unsigned kCheckEvery = 11;
    static constexpr DWORD kIdleWaitMs = 50;

    bool CheckDue() {
        if (!checkDue_ && ++passesSinceCheck_ < kCheckEvery) return false;
        return true;
    }

    // Reads the clock, checks the socket, and after a reconnect logs in again. TryAgain: the
    // connection is not usable yet (after the pause before the next attempt); the next pass
    // checks again.
    Check CheckConnection() {
        g_localTime.load()(&lastCheck_);
        int reconnected = 0;
        if (!connection_->check_connect(reconnected)) {
            write_log(L"connect failed: %hs", connection_->m_error);
            ReportLoss(L"%s", LoginText(kLoginStatusConnectionLost));
            WaitBeforeRetry(failures_++);
            return Check::TryAgain;
        }
        if (reconnected) {
            watched_ = INVALID_SOCKET;   // a new socket, possibly under the old handle value
            mayBeReadable_ = true;
            const Check login = LogInAgain();
            if (login != Check::Healthy) return login;
        }
        checkDue_ = false;
        passesSinceCheck_ = 0;
        return Check::Healthy;
    }

    // Says that no logged-in session carries data: once per outage and reason (a later attempt
    // that fails for another reason says so).
    void ReportLoss(const wchar_t* format, const wchar_t* text) {
        wchar_t line[255];
        _snwprintf(line, 254, format, text);
        line[254] = 0;
        if (lossReported_ && wcscmp(line, lastLoss_) == 0) return;
        memcpy(lastLoss_, line, sizeof line);
        lossReported_ = true;
        PostStatus(connection_, QUOR_STATUS_CONNECTION_LOST, L"%s", line);
    }

    // The logged-in session stopped carrying data: the next pass reconnects and logs in again.
    void LinkLost(const wchar_t* why) {
        write_log(L"connection lost: %s", why);
        ReportLoss(L"%s", LoginText(kLoginStatusConnectionLost));
        pingAwaited_ = false;
        checkDue_ = true;
    }

    // True once the keep-alive that went out has waited longer than the bound for its answer.
    bool KeepAliveUnanswered() {
        if (!pingAwaited_) return false;
        return ::GetTickCount() - pingSentAt_ > g_keepAliveAnswerMs.load();
    }

    Check LogInAgain() {
        write_log(L"connected to %hs:%d, logging in again", connection_->m_info.host, (int)connection_->m_info.port);
        unsigned long command = cmd_userlogon, replyLength = 0;
        char* reply = connection_->send_command(command, connection_->m_login, kLoginRequestSize, kLoginReplySize,
                                                replyLength, nullptr);
        // Frames the server sends before its answer are not the answer.
        for (int stray = 0; reply && command != cmd_userlogon && stray < kStrayFramesBeforeLogin; ++stray) {
            write_log(L"re-login: frame 0x%lx ahead of the login reply passed over", command);
            command = 0;   // reads the next frame, sends nothing
            reply = connection_->send_command(command, nullptr, 0, kLoginReplySize, replyLength, nullptr);
        }
        if (!reply || command != cmd_userlogon) {
            // Nothing came back: wait as after a failed connect before the next attempt.
            connection_->close();
            write_log(L"re-login unanswered");
            ReportLoss(L"%s", LoginText(kLoginStatusConnectionLost));
            WaitBeforeRetry(failures_++);
            return Check::TryAgain;
        }
        uint32_t status;
        memcpy(&status, reply, sizeof status);
        if (status != 0) {
            connection_->close();
            write_log(L"re-login refused with status %u", (unsigned)status);
            if (RefusesTheAccount(status)) {
                connection_->m_kicked = kSessionAccountRefused;
                PostStatus(connection_, QUOR_STATUS_CONNECTION_LOST, L" 用户重新登录失败，%s", LoginText(status));
                return Check::EndThread;
            }
            // The server's trouble of the moment: the status line says so while the next
            // attempts wait longer and longer.
            ReportLoss(L" 用户重新登录失败，%s", LoginText(status));
            WaitBeforeRetry(failures_++);
            return Check::TryAgain;
        }
        write_log(L"re-login accepted");
        failures_ = 0;
        pingAwaited_ = false;
        PostStatus(connection_, QUOR_STATUS_CONNECTION_RESTORED, L"%s", L"用户重新登录成功。");
        ++g_relogins;
        if (char* copy = quor_memory_malloc((long)kLoginReplySize)) {
            memcpy(copy, reply, kLoginReplySize);
            HWND main = g_mainFrame.load();
            if (!main || !::PostMessageW(main, WM_RELOGIN_REPLY, 0, reinterpret_cast<LPARAM>(copy)))
                quor_memory_release(copy);
        }
        keepAliveDue_ = true;   // the server hears from us at once after a re-login
        lossReported_ = false;
        return Check::Healthy;
    }

    Receive ReceiveOneFrame(bool& received) {
        unsigned long command = 0, length = 0;
        HWND window = nullptr;
        int failed = 0;
        if (char* payload = connection_->check_remote_data(command, length, window, failed)) {
            received = true;
            ::InterlockedExchangeAdd64(&_downloadBytes, (LONG64)length);
            if (command == cmd_activeping) pingAwaited_ = false;
            if (command == cmd_session_end) {
                write_log(L"session ended by the server");
                connection_->close();
                connection_->m_kicked = kSessionLoggedInElsewhere;
                PostStatus(connection_, QUOR_STATUS_CONNECTION_LOST, L"%s", LoginText(kLoginStatusLoggedInElsewhere));
                return Receive::EndThread;
            }
            Deliver(command, payload, length, window);
        }
        return failed ? Receive::Failed : Receive::NothingOrDelivered;
    }

    // The keep-alive when the minute of the last check differs from the one it last went out in
    // (or a re-login asked for it), else the front request. False when there was nothing to send.
    bool SendKeepAliveOrNextRequest() {
        if (!minuteSeen_) {
            lastMinute_ = lastCheck_.wMinute;
            minuteSeen_ = true;
        }
        RequestNode* node = nullptr;
        if (keepAliveDue_ || lastMinute_ != lastCheck_.wMinute) {
            lastMinute_ = lastCheck_.wMinute;
            keepAliveDue_ = false;
            const char zero[4] = {};
            node = NewNode(cmd_activeping, zero, sizeof zero, 0);
            if (!node) return true;   // no memory this pass: try again on the next
        } else {
            node = g_queue.PopFront();
            if (!node) return false;
        }
        if (connection_->post_command(node->command, node->payload, node->length, HwndFromWire(node->window))) {
            ::InterlockedExchangeAdd64(&_uploadBytes, (LONG64)node->length);
            wchar_t line[96];
            _snwprintf(line, 95, L"post_command-%s,%d\r\n", quorCommandName(node->command), (int)node->length);
            line[95] = 0;
            ::OutputDebugStringW(line);
            if (node->command == cmd_activeping && !pingAwaited_) {
                pingAwaited_ = true;
                pingSentAt_ = ::GetTickCount();
            }
            ReleaseNode(node);
        } else {
            g_queue.PushFront(node);   // first to go after the reconnect
            LinkLost(L"send failed");
        }
        return true;
    }

    // Sleeps until a request is queued, bytes arrive, the stop is asked for, or kIdleWaitMs pass;
    // a wait that runs out makes the next pass check the connection and the clock. Readiness comes
    // before the queue in the wait list: the wait reports the first signalled object, so a wake
    // for a request means that the socket had signalled nothing.
    void WaitForWork() {
        if (watched_ != connection_->m_socket) {
            watched_ = connection_->m_socket;
            if (watched_ != INVALID_SOCKET) ::WSAEventSelect(watched_, readable_.get(), FD_READ | FD_CLOSE);
        }
        HANDLE wake[3] = {g_stop.get(), readable_.get(), g_queued.get()};
        if (watched_ == INVALID_SOCKET) wake[1] = g_queued.get();
        const DWORD count = watched_ != INVALID_SOCKET ? 3 : 2;
        const DWORD woke = ::WaitForMultipleObjects(count, wake, FALSE, kIdleWaitMs);
        if (woke == WAIT_TIMEOUT) checkDue_ = true;
        mayBeReadable_ = !(count == 3 && woke == WAIT_OBJECT_0 + 2);
    }

    quorSocket* connection_;
    // Signalled while the socket has bytes to read (WSAEventSelect keeps the socket non-blocking,
    // as it is anyway: its send and receive loops wait for readiness themselves).
    quor::unique_event readable_;
    SOCKET watched_ = INVALID_SOCKET;
    bool mayBeReadable_ = true;    // the next pass asks the socket for a frame
    SYSTEMTIME lastCheck_ = {};
    bool checkDue_ = true;
    unsigned passesSinceCheck_ = 0;
    bool lossReported_ = false;    // the outage was reported (with lastLoss_)
    wchar_t lastLoss_[255] = {};
    unsigned failures_ = 0;        // failed attempts of this outage: the pause grows with them
    bool pingAwaited_ = false;     // a keep-alive went out at pingSentAt_ and no answer came yet
    DWORD pingSentAt_ = 0;
    bool minuteSeen_ = false;      // lastMinute_ holds the minute of a check
    int lastMinute_ = 0;           // minute in which the last keep-alive went out (or the first seen)
    bool keepAliveDue_ = false;    // set by a re-login
};

DWORD WINAPI CommThread(void* parameter) {
    ::CoInitialize(nullptr);
    bool sessionEnded;
    {
        CommLoop loop(static_cast<quorSocket*>(parameter));
        sessionEnded = loop.Run();
    }
    // Nobody sends for an ended session, yet the windows and the fan-out threads go on asking
    // (the program stays up after a kick): their requests would pile up unsent, and go out on the
    // next session's connection if there ever is one. Closed before the thread ends, so whoever
    // sees it ended finds nothing held.
    if (sessionEnded) g_queue.Close();
    static_cast<quorSocket*>(parameter)->close();
    ::CoUninitialize();
    return 0;
}

}  // namespace

namespace quorcomm {
bool StopRequested() {
    return g_stop && StopAsked();
}
HANDLE StopEvent() { return g_stop.get(); }
bool (*NameResolver())(const char*, in_addr*) { return g_resolver.load(); }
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
    if (!((flags & 0x10) ? g_queue.PushFront(node) : g_queue.PushBack(node))) {
        ReleaseNode(node);   // the session has ended
        return 0;
    }
    ::SetEvent(g_queued.get());
    return 1;
}

void quorMainFrameSocketComm(HWND mainFrame) {
    g_mainFrame.store(mainFrame);
}

void quorMainFrameTaker(quorFrameTaker take, void* context) {
    quor::scoped_lock lock(g_takerLock);
    g_taker = take;
    g_takerContext = context;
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
    g_queue.Open();   // a new session (after a new login) takes requests again
    g_stopAsked.store(false, std::memory_order_release);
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
    g_stopAsked.store(true, std::memory_order_release);
    ::SetEvent(g_stop.get());
    // Every wait of the thread watches the stop event and a name lookup is left to a thread of
    // its own, so the thread ends within one slice of its waits. It is waited for until it has
    // ended, never terminated (that could leave the allocator or a lock held for the rest of the
    // shutdown) and never given up on: the stop event and the handle stay until it has ended, so
    // it always sees the stop, and quorSocketInit cannot start a second thread beside it.
    ::WaitForSingleObject(g_thread.get(), INFINITE);
    g_thread.reset();
    g_stop.reset();
    g_queue.Open();   // as before the first start: requests wait for the next thread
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
    g_keepAliveAnswerMs.store(hooks && hooks->keepAliveAnswerMs ? hooks->keepAliveAnswerMs : 15000);
    g_resolver.store(hooks ? hooks->resolve : nullptr);
}

long quorSocketDroppedFrames() {
    return g_dropped.load();
}

long quorSocketRelogins() {
    return g_relogins.load();
}

bool quorSocketThreadEnded(DWORD timeout_ms) {
    return !g_thread || ::WaitForSingleObject(g_thread.get(), timeout_ms) == WAIT_OBJECT_0;
}
