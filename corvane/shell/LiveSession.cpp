#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "LiveSession.h"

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
    // The fan-out threads first: a decoder's first announcement finds its reader running.
    const Start starts[] = {{&m_tickFanOut, &TickFanOutProc},
                            {&m_minuteFanOut, &MinuteFanOutProc},
                            {&m_tickDecoder, &TickDecoderProc},
                            {&m_minuteDecoder, &MinuteDecoderProc}};
    m_running = true;
    for (const Start& s : starts) {
        s.thread->wake.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        s.thread->stop.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (s.thread->wake && s.thread->stop) s.thread->handle.reset(::CreateThread(nullptr, 0, s.proc, this, 0, nullptr));
        if (!s.thread->handle) {
            stopWorkerThreads();
            return false;
        }
    }
    return true;
}

void LiveSession::stopWorkerThreads() {
    Thread* threads[] = {&m_tickFanOut, &m_minuteFanOut, &m_tickDecoder, &m_minuteDecoder};
    for (Thread* t : threads)
        if (t->stop) ::SetEvent(t->stop.get());
    // Each thread looks at its stop between payloads (decoders) or between parts of its queue
    // (fan-out), never while it holds a lock, and every wait of its own is on the stop as well. A
    // thread is never cut off: one cut in the middle of its work could hold the ring's, the
    // queue's or the heap's lock for good and stop the whole process. One that is slow is waited
    // for, and said so once its bound has passed.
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
        t->wake.reset();
        t->stop.reset();
    }
    {
        quor::scoped_lock lock(m_queueLock);
        m_running = false;
    }
    ReleaseQueued();
}

DWORD WINAPI LiveSession::TickDecoderProc(void* self) {
    static_cast<LiveSession*>(self)->DecoderLoop(true);
    return 0;
}

DWORD WINAPI LiveSession::MinuteDecoderProc(void* self) {
    static_cast<LiveSession*>(self)->DecoderLoop(false);
    return 0;
}

namespace {

void FanOutLoop(const FanOutKind& kind, HWND mainFrame, HANDLE wake, HANDLE stop,
                const std::function<void(FanOutEnvironment&)>& adjust) {
    FanOutEnvironment env = FanOutEnvironment::Default();
    env.stopRequested = [stop] { return ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; };
    if (adjust) adjust(env);
    SubscriptionFanOut fanOut(kind, mainFrame, std::move(env));
    const HANDLE waits[2] = {stop, wake};
    // Windows queue their subscriptions without waking this thread, and a batch is due 100 ms
    // after it began: a short wait picks both up.
    while (::WaitForMultipleObjects(2, waits, FALSE, 15) != WAIT_OBJECT_0) fanOut.Pass();
    fanOut.Clear();
}

}  // namespace

DWORD WINAPI LiveSession::TickFanOutProc(void* self) {
    auto* session = static_cast<LiveSession*>(self);
    FanOutLoop(kTickFanOut, session->m_mainFrame, session->m_tickFanOut.wake.get(), session->m_tickFanOut.stop.get(),
               session->m_hooks.fanOutEnvironment);
    return 0;
}

DWORD WINAPI LiveSession::MinuteFanOutProc(void* self) {
    auto* session = static_cast<LiveSession*>(self);
    FanOutLoop(kMinuteFanOut, session->m_mainFrame, session->m_minuteFanOut.wake.get(),
               session->m_minuteFanOut.stop.get(), session->m_hooks.fanOutEnvironment);
    return 0;
}

void LiveSession::DecoderLoop(bool tick) {
    Thread& self = tick ? m_tickDecoder : m_minuteDecoder;
    Thread& fanOut = tick ? m_tickFanOut : m_minuteFanOut;
    CRITICAL_SECTION* subscriptionLock = tick ? &quor_hqticksubscribe_cs : &quor_hqminutesubscribe_cs;
    const HANDLE waits[2] = {self.stop.get(), self.wake.get()};
    for (;;) {
        WorkNode* node = nullptr;
        if (PopFront(tick, node)) {
            const long size = quor_memory_size(node->data);
            DecodeResult result;
            {
                // The queue functions want their lock held while announcements are added.
                quor::scoped_lock lock(subscriptionLock);
                result = tick ? decodeTickPayload(node->command, node->data, size > 0 ? (size_t)size : 0)
                              : decodeMinutePayload(node->command, node->data, size > 0 ? (size_t)size : 0);
                // Counted while the fan-out cannot take the announcements yet (it drains under
                // this lock): an outside reader never sees an item delivered before it was pushed.
                LiveCounterBlock& counters = liveCounters();
                liveCount(counters.itemsDropped, result.dropped);
                liveCount(counters.itemsPushed, (LONG64)result.announced + result.dropped);
            }
            ::SetEvent(fanOut.wake.get());
            m_decodedPayloads.fetch_add(1);
            if (result.dropped) m_droppedItems.fetch_add(result.dropped);
            quor_memory_release(node->data);
            char* raw = reinterpret_cast<char*>(node);
            quor_memory_release(raw);
        } else if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
            return;
        }
        if (::WaitForSingleObject(self.stop.get(), 0) == WAIT_OBJECT_0) return;
    }
}

// ---- work queues -------------------------------------------------------------------------------

bool LiveSession::Push(uint32_t command, char* block) {
    const bool tick = command == cmd_marketsubscribe || command == cmd_publishmarket;
    char* raw = quor_memory_malloc((long)sizeof(WorkNode));
    if (!raw) return false;
    WorkNode* node = reinterpret_cast<WorkNode*>(raw);
    node->command = command;
    node->data = block;
    {
        quor::scoped_lock lock(m_queueLock);
        if (m_running) {
            (tick ? m_tickQueue : m_minuteQueue).push_back(node);
            node = nullptr;
        }
    }
    if (node) {   // no decoder runs any more: the caller releases the block
        quor_memory_release(raw);
        return false;
    }
    ::SetEvent((tick ? m_tickDecoder : m_minuteDecoder).wake.get());
    return true;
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
    char* data = reinterpret_cast<char*>(block);
    const long size = quor_memory_size(data);
    if (size < 0) return 0;   // null, or not a block of the memory library: nothing to release
    switch ((uint32_t)command) {
    case cmd_marketsubscribe:
    case cmd_publishmarket:
    case cmd_minutesubscribe:
    case cmd_publishminute:
        if (Push((uint32_t)command, data)) return 0;   // the decoder releases it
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
            return 0;
        }
        break;
    default: break;   // nothing else is for the main frame: released below
    }
    quor_memory_release(data);
    return 0;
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
