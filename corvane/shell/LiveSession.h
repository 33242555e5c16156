#pragma once
// The live market-data session that the main frame owns: the two work queues and the tick and
// minute worker threads, each of which decodes its payloads into the store and then, as the
// fan-out, keeps the windows' subscriptions and delivers every decoded instrument to its
// subscribers; and the dispatcher of the frames the communication thread hands to the main frame
// (WM_SOCKET_DATA for window 0). The communication thread gives a tick or minute payload straight
// to its worker's queue (quorMainFrameTaker) unless a frame it posted to the main frame before it
// has not been handled yet; every other frame is posted to the main frame as before.
//
// How the main frame uses it (all calls on the UI thread):
//   construction        LiveSession m_live;            (no threads yet)
//   WM_CREATE           m_live.setHooks({...}); m_live.startWorkerThreads(m_hWnd);
//   WM_SOCKET_DATA      return m_live.onServerResponse(wParam, lParam);   (takes the block)
//   WM_RELOGIN_REPLY    m_live.onReloginReply(lParam); then release the block (subscribes again)
//   destruction         quorSocketExit(); m_live.stopWorkerThreads();     (then delete the stores)
// The communication library owns the four subscription locks; nobody here creates or deletes them.
//
// What windows receive (see LiveSubscriptions.h for the entries they call):
//   WM_SOCKET_DATA (0x1401) to a subscribed window, or WM_SUBSCRIBE_DATA_MAINFRAME (0x4403) when
//   the subscriber is the main frame itself; wParam 0x20002 (full tick) / 0x20003 (tick
//   increment) / 0x20015 (full minute) / 0x20016 (minute update); lParam a ring slot of the
//   store, never released by the receiver (read it with readTickSlot / readMinuteSlot). Slot 0
//   announces an instrument that has no data yet. A window that takes blocks (every module
//   window and the main frame, quorLiveBlock.h) gets these instead as one WM_LIVE_BLOCK per
//   fan-out pass carrying every update of the pass for it, in order; the module base unpacks it
//   into the messages above.
//   WM_SOCKET_DATA with wParam 0x20031 and lParam a quor_memory_malloc block (the serial reply:
//   the 224-byte request, the 492-byte snapshot, u8 0, u8 more, u32 d, d bytes), released by the
//   receiver; only windows of this process that asked for the instrument's serial data get it.
//   WM_UPDATE_STK_INDEX (wParam market) to every window after a market's code list was rebuilt.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "unique_handle.h"

// How long stopping the session waits for a thread before it logs that the thread is late (it
// goes on waiting: a thread is never cut off).
constexpr DWORD kThreadStopWarnMs = 20000;

// How many bytes of ring writes a worker decodes at most before its fan-out copies them out for
// their windows (in the middle of a payload if need be, and never more than half a ring, so that
// no write is overwritten before it is copied): the copies are read while the writes are still in
// the processor's cache. Copies made half a ring (16 MB of market snapshots) after their writes
// read each record from main memory, scattered in window order, which costs more than all the
// rest of the copy.
constexpr size_t kLiveCopyWithinBytes = 512 * 1024;

// One payload waiting for a worker: the wire command and the block exactly as the communication
// thread delivered it. The worker that takes the node releases the block, then the node.
struct WorkNode {
    uint32_t command;
    char* data;
};

// What the dispatcher needs of the main frame. Each hook may be empty.
class ServerDispatch;
class SubscriptionFanOut;
struct FanOutEnvironment;

struct LiveSessionHooks {
    // After a market's full code list was installed: the bottom bar looks its instruments up again.
    std::function<void()> refreshBottomBar;
    // The market-data page windows, whose children also get the broadcast of WM_UPDATE_STK_INDEX.
    std::function<std::vector<HWND>()> pageWindows;
    // The server runs a newer program: the frame shows this text in the prompt dialog (when the
    // keyboard wizard is not up). Called at most once per new system version.
    std::function<void(const std::wstring& text)> upgradePrompt;
    // Milliseconds of a steady clock for the waits between market reloads; empty: GetTickCount64.
    std::function<uint64_t()> clockMs;
    // Adjusts each worker's fan-out environment (FanOut.h) before its first pass; empty: the
    // defaults. Tests stand a slow window in with it.
    std::function<void(FanOutEnvironment&)> fanOutEnvironment;
};

class LiveSession {
public:
    LiveSession();
    // Stops the threads (if the frame has not) and releases every node still queued.
    ~LiveSession();
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    void setHooks(LiveSessionHooks hooks);

    // Starts the tick and minute worker threads and takes the communication
    // thread's window-0 frames. `mainFrame` receives the frames for its dispatcher and
    // WM_SUBSCRIBE_DATA_MAINFRAME for its own subscriptions. False (nothing left running) when a
    // thread cannot be created, or when already running.
    bool startWorkerThreads(HWND mainFrame);
    // Gives the window-0 frames back to the main frame's queue, asks every thread to stop and waits
    // for it: the threads finish the payload in hand and leave; nothing is ever terminated. Then
    // the nodes still queued are released. Safe to call twice, and without a start.
    void stopWorkerThreads();
    bool running() const { return m_running; }

    // WM_SOCKET_DATA of the main frame: sorts a frame by its command (ticks and minutes to the
    // workers, keep-alive, code lists, seeds, dividends, daily history, serial replies). Owns the
    // block in every case: it is queued, handed on or released, never leaked. Returns 0.
    LRESULT onServerResponse(WPARAM command, LPARAM block);
    // WM_RELOGIN_REPLY: lParam points to the 557-byte login reply of an automatic re-login (a
    // block that the main frame releases afterwards; this only reads it). Every market whose code-list version is unchanged is subscribed again
    // (action 2 to the tick and minute fan-out); a changed market is left to the keep-alive,
    // which reloads it. Returns 0.
    LRESULT onReloginReply(LPARAM reply);

    HWND mainFrame() const { return m_mainFrame; }
    // The taker startWorkerThreads gives the communication thread (quorMainFrameTaker), `self`
    // this session; a benchmark that counts what passes calls it from a taker of its own.
    static int FrameTaker(void* self, unsigned long command, char* block);
    // Nodes waiting in the tick and minute queues (the benchmark's UI-queue figure).
    size_t queuedNodes() const;

    // Test seams: the tick and minute payloads decoded so far, the items dropped as damaged, and
    // the market whose reload waits for its code list (-1 when none).
    long decodedPayloads() const { return m_decodedPayloads.load(); }
    long droppedItems() const { return m_droppedItems.load(); }
    // The most items one payload announced, and the fan-out passes made in the middle of a payload
    // (the benchmark's figures of how far a payload reaches round the ring).
    long largestPayload() const { return m_largestPayload.load(); }
    long passesWithinPayloads() const { return m_passesWithinPayloads.load(); }
    int reloadingMarket() const;

private:
    // A worker sleeps on a condition variable, not on events: under Wine setting an event, waiting
    // on one and even looking at one are each a round trip to the server, which lie on the way of
    // every payload from the communication thread to the windows; a condition variable's wake and
    // a look at a flag are not.
    struct Thread {
        quor::unique_thread handle;
        SRWLOCK lock = SRWLOCK_INIT;                     // guards woken
        CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
        bool woken = false;                               // a payload was queued, or the stop asked for
        std::atomic<bool> stop{false};                    // once set, stays set until the next start
    };
    // Wakes the thread (for a payload, or with `stop` for good).
    static void WakeWorker(Thread& thread, bool stop);
    // Sleeps until woken or `ms` passed; true when the stop was asked for.
    static bool WaitForWork(Thread& thread, DWORD ms);
    static DWORD WINAPI TickWorkerProc(void* self);
    static DWORD WINAPI MinuteWorkerProc(void* self);
    void WorkerLoop(bool tick);
    // Decodes and releases the node. `written` counts the store's ring writes the fan-out has not
    // copied out yet; once they fill kLiveCopyWithinBytes, the fan-out delivers, in the middle of
    // the payload if need be.
    void Decode(bool tick, WorkNode* node, SubscriptionFanOut& fanOut, size_t& written);
    bool TakeFrame(uint32_t command, char* block);
    bool Push(uint32_t command, char* block, bool direct);
    void Dispatch(WPARAM command, LPARAM block);
    bool PopFront(bool tick, WorkNode*& node);
    void ReleaseQueued();

    HWND m_mainFrame = nullptr;
    LiveSessionHooks m_hooks;
    std::unique_ptr<ServerDispatch> m_dispatch;   // reads m_hooks
    bool m_running = false;
    bool m_takingFrames = false;   // the communication thread's window-0 frames come through FrameTaker
    Thread m_tickWorker, m_minuteWorker;

    // The work-queue lock guards both queues and the count below, and is never held with another
    // lock.
    mutable quor::critical_section m_queueLock;
    std::deque<WorkNode*> m_tickQueue;
    std::deque<WorkNode*> m_minuteQueue;
    // Frames the taker posted to the main frame that its dispatcher has not finished yet: while
    // there are any, a tick or minute payload follows them through the main frame, so that it is
    // decoded only after what came before it (a code list, a market's reload) is in place.
    long m_framesAtFrame = 0;

    std::atomic<long> m_decodedPayloads{0};
    std::atomic<long> m_droppedItems{0};
    std::atomic<long> m_largestPayload{0};
    std::atomic<long> m_passesWithinPayloads{0};
};
