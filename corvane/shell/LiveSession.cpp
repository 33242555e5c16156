#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "LiveSession.h"

#include <algorithm>

#include "FanOut.h"
#include "LiveCounters.h"
#include "PayloadDecoders.h"
#include "ServerDispatch.h"
#include "quordatacache.h"


LiveSession::LiveSession() : m_dispatch(new ServerDispatch(m_hooks)) {}

LiveSession::~LiveSession() { stopWorkerThreads(); }

void LiveSession::setHooks(LiveSessionHooks hooks) { m_hooks = std::move(hooks); }

int LiveSession::reloadingMarket() const { return m_dispatch->reloadingMarket(); }

// ---- threads -----------------------------------------------------------------------------------

bool LiveSession::startWorkerThreads(HWND mainFrame) {
    if (m_running) return false;
    liveCounters();   // shared from the start (when asked for), so a watcher finds it before the first tick
    m_mainFrame = mainFrame;
    m_dispatch->setMainFrame(mainFrame);
    struct Start {
        Thread* thread;
        LPTHREAD_START_ROUTINE proc;
    };
    const Start starts[] = {{&m_tickWorker, &TickWorkerProc}, {&m_minuteWorker, &MinuteWorkerProc}};
    {
        quor::scoped_lock lock(m_queueLock);
        m_running = true;
        m_framesAtFrame = 0;
    }
    for (const Start& s : starts) {
        s.thread->stop = false;
        s.thread->woken = false;
        s.thread->handle.reset(::CreateThread(nullptr, 0, s.proc, this, 0, nullptr));
        if (!s.thread->handle) {
            stopWorkerThreads();
            return false;
        }
    }
    quorMainFrameTaker(&FrameTaker, this);
    m_takingFrames = true;
    return true;
}

void LiveSession::stopWorkerThreads() {
    if (m_takingFrames) {
        quorMainFrameTaker(nullptr, nullptr);   // returns once a frame in hand is queued or posted
        m_takingFrames = false;
    }
    Thread* threads[] = {&m_tickWorker, &m_minuteWorker};
    for (Thread* t : threads)
        if (t->handle) WakeWorker(*t, true);
    // Each thread looks at its stop between payloads and between parts of its queue of
    // announcements, never while it holds a lock, and every wait of its own is on the stop as
    // well. A thread is never cut off: one cut in the middle of its work could hold the ring's,
    // the queue's or the heap's lock for good and stop the whole process. One that is slow is
    // waited for, and said so once its bound has passed.
    for (Thread* t : threads) {
        if (t->handle) {
            DWORD waited = 0;
            while (::WaitForSingleObject(t->handle.get(), kThreadStopWarnMs) != WAIT_OBJECT_0) {
                waited += kThreadStopWarnMs;
                wchar_t line[96];
                _snwprintf(line, 95, L"live session: a worker thread has not stopped after %lu s\r\n",
                           (unsigned long)(waited / 1000));
                line[95] = 0;
                ::OutputDebugStringW(line);
            }
        }
        t->handle.reset();
    }
    {
        quor::scoped_lock lock(m_queueLock);
        m_running = false;
    }
    ReleaseQueued();
}

DWORD WINAPI LiveSession::TickWorkerProc(void* self) {
    static_cast<LiveSession*>(self)->WorkerLoop(true);
    return 0;
}

DWORD WINAPI LiveSession::MinuteWorkerProc(void* self) {
    static_cast<LiveSession*>(self)->WorkerLoop(false);
    return 0;
}

namespace {

// Payloads decoded before the fan-out delivers what they announced: one pass carries a backlog's
// updates in fewer, larger blocks, and a single payload goes out as soon as it is decoded.
constexpr int kPayloadsPerPass = 8;
// The fan-out copies each write out of the ring when it makes a window's block. One made a ring's
// worth of writes later would find the write gone, so that its window could not read the update
// it was told about (a large backlog, or one payload of a whole market pushed after a long gap, is
// more than a ring); one made long after its write finds it only in main memory.
size_t WritesPerPass(bool tick) {
    const size_t slots = tick ? kQuorMarketRingSlots : kQuorMinuteRingSlots;
    const size_t record = tick ? sizeof(tagMARKETDATABase) : sizeof(tagMinuteDataBase);
    return std::max<size_t>(1, std::min(slots / 2, kLiveCopyWithinBytes / record));
}
// Windows queue their subscriptions without waking the worker, and a batch is due 100 ms after it
// began: a wait this short picks both up.
constexpr DWORD kIdlePassMs = 15;

bool IsLivePayload(uint32_t command) {
    return command == cmd_marketsubscribe || command == cmd_publishmarket || command == cmd_minutesubscribe ||
           command == cmd_publishminute;
}

}  // namespace

void LiveSession::WakeWorker(Thread& thread, bool stop) {
    ::AcquireSRWLockExclusive(&thread.lock);
    if (stop) thread.stop = true;
    thread.woken = true;
    ::ReleaseSRWLockExclusive(&thread.lock);
    ::WakeConditionVariable(&thread.wake);
}

bool LiveSession::WaitForWork(Thread& thread, DWORD ms) {
    ::AcquireSRWLockExclusive(&thread.lock);
    if (!thread.woken) ::SleepConditionVariableSRW(&thread.wake, &thread.lock, ms, 0);
    thread.woken = false;
    ::ReleaseSRWLockExclusive(&thread.lock);
    return thread.stop;
}

// A worker decodes what arrived and delivers it in the same thread: a payload reaches its windows
// without waiting for another thread to be woken and scheduled.
void LiveSession::WorkerLoop(bool tick) {
    Thread& self = tick ? m_tickWorker : m_minuteWorker;
    FanOutEnvironment env = FanOutEnvironment::Default();
    env.stopRequested = [&self] { return self.stop.load(); };
    if (m_hooks.fanOutEnvironment) m_hooks.fanOutEnvironment(env);
    SubscriptionFanOut fanOut(tick ? kTickFanOut : kMinuteFanOut, m_mainFrame, std::move(env));
    size_t written = 0;   // ring writes the fan-out has not copied out yet
    for (;;) {
        WorkNode* node = nullptr;
        int decoded = 0;
        while (decoded < kPayloadsPerPass && PopFront(tick, node)) {
            Decode(tick, node, fanOut, written);
            ++decoded;
            if (self.stop) break;
        }
        written = 0;
        if (!fanOut.Pass()) break;   // the stop came during the pass
        if (decoded == kPayloadsPerPass) {
            if (self.stop) break;
            continue;   // more may be waiting
        }
        if (WaitForWork(self, kIdlePassMs)) break;
    }
    fanOut.Clear();
}

namespace {

// A payload's decode, with what it must do between items.
struct DecodeInProgress {
    CRITICAL_SECTION* lock;   // the subscription lock, held by the decode
    SubscriptionFanOut* fanOut;
    size_t* written;
    size_t writesPerPass;
    DecodeResult counted;   // the items already counted as pushed
    long passes = 0;

    // Counted while the fan-out cannot take the announcements yet (it drains under the lock):
    // an outside reader never sees an item delivered before it was pushed.
    void Count(const DecodeResult& sofar) {
        LiveCounterBlock& counters = liveCounters();
        const int dropped = sofar.dropped - counted.dropped;
        liveCount(counters.itemsDropped, dropped);
        liveCount(counters.itemsPushed, (LONG64)(sofar.announced - counted.announced) + dropped);
        counted = sofar;
    }

    // After each announced item: once a pass's worth is written, the fan-out copies the writes out
    // and delivers them, with the lock let go as between two payloads.
    static void AfterItem(void* context, const DecodeResult& sofar) {
        auto* self = static_cast<DecodeInProgress*>(context);
        if (++*self->written < self->writesPerPass) return;
        self->Count(sofar);
        ::LeaveCriticalSection(self->lock);
        self->fanOut->Pass();   // a stop that came meanwhile is seen by the worker after the payload
        ::EnterCriticalSection(self->lock);
        *self->written = 0;
        ++self->passes;
    }
};

}  // namespace

void LiveSession::Decode(bool tick, WorkNode* node, SubscriptionFanOut& fanOut, size_t& written) {
    CRITICAL_SECTION* subscriptionLock = tick ? &quor_hqticksubscribe_cs : &quor_hqminutesubscribe_cs;
    const long size = quor_memory_size(node->data);
    DecodeInProgress progress = {subscriptionLock, &fanOut, &written, WritesPerPass(tick), {}};
    const DecodeBetween between = {&DecodeInProgress::AfterItem, &progress};
    DecodeResult result;
    {
        // The queue functions want their lock held while announcements are added.
        quor::scoped_lock lock(subscriptionLock);
        result = tick ? decodeTickPayload(node->command, node->data, size > 0 ? (size_t)size : 0, between)
                      : decodeMinutePayload(node->command, node->data, size > 0 ? (size_t)size : 0, between);
        progress.Count(result);
    }
    m_decodedPayloads.fetch_add(1);
    if (result.dropped) m_droppedItems.fetch_add(result.dropped);
    if (progress.passes) m_passesWithinPayloads.fetch_add(progress.passes);
    long largest = m_largestPayload.load();
    while (result.announced > largest && !m_largestPayload.compare_exchange_weak(largest, result.announced)) {}
    quor_memory_release(node->data);
    char* raw = reinterpret_cast<char*>(node);
    quor_memory_release(raw);
}

// ---- work queues -------------------------------------------------------------------------------

// Queues a payload for its worker. `direct` (the communication thread's own way): only when no
// frame it posted to the main frame is still waiting there. False when it was not queued: the
// block is still the caller's.
bool LiveSession::Push(uint32_t command, char* block, bool direct) {
    const bool tick = command == cmd_marketsubscribe || command == cmd_publishmarket;
    char* raw = quor_memory_malloc((long)sizeof(WorkNode));
    if (!raw) return false;
    WorkNode* node = reinterpret_cast<WorkNode*>(raw);
    node->command = command;
    node->data = block;
    {
        quor::scoped_lock lock(m_queueLock);
        if (m_running && !(direct && m_framesAtFrame > 0)) {
            (tick ? m_tickQueue : m_minuteQueue).push_back(node);
            node = nullptr;
        }
    }
    if (node) {
        quor_memory_release(raw);
        return false;
    }
    WakeWorker(tick ? m_tickWorker : m_minuteWorker, false);
    return true;
}

int LiveSession::FrameTaker(void* self, unsigned long command, char* block) {
    return static_cast<LiveSession*>(self)->TakeFrame((uint32_t)command, block) ? 1 : 0;
}

// On the communication thread, for every window-0 frame: a tick or minute payload goes to its
// worker at once unless an earlier frame still waits for the main frame; the rest is posted to
// the main frame, counted until its dispatcher is done with it.
bool LiveSession::TakeFrame(uint32_t command, char* block) {
    if (IsLivePayload(command) && Push(command, block, true)) return true;
    {
        quor::scoped_lock lock(m_queueLock);
        ++m_framesAtFrame;
    }
    if (m_mainFrame && ::PostMessageW(m_mainFrame, WM_SOCKET_DATA, command, reinterpret_cast<LPARAM>(block))) return true;
    quor::scoped_lock lock(m_queueLock);
    if (m_framesAtFrame > 0) --m_framesAtFrame;
    return false;
}

bool LiveSession::PopFront(bool tick, WorkNode*& node) {
    quor::scoped_lock lock(m_queueLock);
    std::deque<WorkNode*>& queue = tick ? m_tickQueue : m_minuteQueue;
    if (queue.empty()) return false;
    node = queue.front();
    queue.pop_front();
    return true;
}

void LiveSession::ReleaseQueued() {
    std::deque<WorkNode*> left;
    {
        quor::scoped_lock lock(m_queueLock);
        left.swap(m_tickQueue);
        left.insert(left.end(), m_minuteQueue.begin(), m_minuteQueue.end());
        m_minuteQueue.clear();
    }
    for (WorkNode* node : left) {
        quor_memory_release(node->data);
        char* raw = reinterpret_cast<char*>(node);
        quor_memory_release(raw);
    }
}

size_t LiveSession::queuedNodes() const {
    quor::scoped_lock lock(m_queueLock);
    return m_tickQueue.size() + m_minuteQueue.size();
}

// ---- dispatcher --------------------------------------------------------------------------------

LRESULT LiveSession::onServerResponse(WPARAM command, LPARAM block) {
    Dispatch(command, block);
    // Whatever became of it, the frame is done with: a payload that arrives now may go straight
    // to its worker once nothing else waits here.
    quor::scoped_lock lock(m_queueLock);
    if (m_framesAtFrame > 0) --m_framesAtFrame;
    return 0;
}

void LiveSession::Dispatch(WPARAM command, LPARAM block) {
    char* data = reinterpret_cast<char*>(block);
    const long size = quor_memory_size(data);
    if (size < 0) return;   // null, or not a block of the memory library: nothing to release
    switch ((uint32_t)command) {
    case cmd_marketsubscribe:
    case cmd_publishmarket:
    case cmd_minutesubscribe:
    case cmd_publishminute:
        if (Push((uint32_t)command, data, false)) return;   // the worker releases it
        break;
    case cmd_activeping: m_dispatch->onMarketInit(data, (size_t)size); break;
    case cmd_codelist: m_dispatch->onCodeList(data, (size_t)size); break;
    case cmd_stockseed:
    case cmd_stockdividend: m_dispatch->onReferenceChunk((uint32_t)command, data, (size_t)size); break;
    case cmd_historydata: m_dispatch->onDailyHistory(data, (size_t)size); break;
    case cmd_marketserial: m_dispatch->onSerialReply(data, (size_t)size); break;
    case cmd_mastercode: m_dispatch->onMasterCodes(data, (size_t)size); break;
    case cmd_financebase: m_dispatch->onFinanceBase(data, (size_t)size); break;
    case cmd_componentmember: m_dispatch->onComponentChunk(data, (size_t)size); break;
    case cmd_minutedata_nohwnd:
    case cmd_marketdata_nohwnd:
    case cmd_historydata_nohwnd:
        if (_dataQuote) {
            _dataQuote->quoteCallback((unsigned long)command, block);   // the store owns it now
            return;
        }
        break;
    default: break;   // nothing else is for the main frame: released below
    }
    quor_memory_release(data);
}

LRESULT LiveSession::onReloginReply(LPARAM reply) {
    const char* login = reinterpret_cast<const char*>(reply);
    const long size = quor_memory_size(login);
    // Reads the market versions (bytes 8..127); a block too short for a login reply is not one.
    if (!login || !_dataQuote || (size >= 0 && size < (long)kLoginReplySize)) return 0;
    for (int m = 0; m < kQuorMarketSlots; ++m) {
        uint32_t version;
        memcpy(&version, login + 8 + 4 * m, 4);
        // A changed market is reloaded through the keep-alive that follows every re-login.
        if (version == _dataQuote->GetLastMarketVersion(m)) queueMarketWide(m, 2);
    }
    return 0;
}
