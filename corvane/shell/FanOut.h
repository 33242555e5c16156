#pragma once
// One fan-out thread's registry: which windows want which instrument, the batch of subscription
// items on its way to the server, and the delivery of every decoded instrument to its windows.
// The tick and the minute flavour differ only in the queue they drain, the commands they send
// and the wParam they post (FanOutKind). An object is used by its own thread only.
//
// A pass (Pass) drains the queue: a version item (action 5) is delivered at once; subscribe and
// unsubscribe items (actions 1 and 0) and the market-wide items (2 subscribe the market again
// after a re-login, 3 market reset, 4 market reloaded) are applied in order. Only the first
// subscriber of an instrument and its last unsubscriber reach the server, gathered for 100 ms into
// one batch of at most 5,000 items (a full batch goes out at once). Items of instruments that
// lost every subscriber before the batch went out are blanked (31 zero bytes). A window that asked
// for serial data gets a serial request (0x20031 / 0x20032, at most 50 windows) after a re-login
// or a reload of its market.
//
// Delivery: a window that takes blocks (quorLiveBlock.h: every module window, the main frame)
// gets, once per pass, one WM_LIVE_BLOCK carrying every update of the pass for it, in order; its
// ownership is checked then, once for the window, not per item. The blocks for the windows of
// one thread go in one post to that thread's carrier, which hands them on in the same order.
// Other windows get one message per update as it comes.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorLiveBlock.h"
#include "quorwire.h"

struct FanOutKind {
    bool tick;
    uint32_t batchCommand;    // 0x20002 / 0x20015
    uint32_t fullCommand;     // wParam of a full record: 0x20002 / 0x20015
    uint32_t updateCommand;   // wParam of an update: 0x20003 / 0x20016
    uint32_t serialCommand;   // 0x20031 / 0x20032
    bool (*pop)(tagSubscribeItem&);
    CRITICAL_SECTION* queueLock;   // the queue's lock, held once around a whole drain
};
extern const FanOutKind kTickFanOut;
extern const FanOutKind kMinuteFanOut;

// What the registry talks to; the defaults are the communication library, the windows of this
// process and the tick count. Tests replace them.
struct FanOutEnvironment {
    // quorSocketRequest(window 0, command, payload, length, 0).
    std::function<void(uint32_t command, const std::string& payload)> send;
    // PostMessage; false when it fails. A window that is gone or no longer ours is then dropped
    // from the instrument; a live window of ours (its queue full for a moment) keeps its
    // subscription and gets the latest slot again on a later pass.
    std::function<bool(HWND window, UINT message, WPARAM wParam, LPARAM lParam)> post;
    // True for a live window of this process. Asked when a window subscribes and again at most
    // once a second per subscription, so that a handle that came to name another process's
    // window never gets a slot number it would take for a pointer.
    std::function<bool(HWND window)> ownWindow;
    std::function<uint64_t()> nowMs;
    // True once the thread is asked to stop (may be empty: never). A pass looks between parts of
    // the queue and gives up the rest, so a large backlog never holds up the program's exit.
    std::function<bool()> stopRequested;
    // True for a window that takes its updates in blocks (WM_LIVE_BLOCK); asked once, when the
    // window first subscribes. May be empty: no window does.
    std::function<bool(HWND window)> takesBlocks;
    // The carrier of a block window's thread (quorLiveBlock.h), or null: the window's blocks go
    // to it in one bundle per pass with its thread's other windows'. Asked once, with
    // takesBlocks. May be empty: every block window gets its own post.
    std::function<HWND(HWND window)> carrierOf;
    static FanOutEnvironment Default();
};

constexpr size_t kBatchCapacity = 5000;
constexpr uint64_t kBatchWindowMs = 100;
constexpr int kSerialWindowLimit = 50;
constexpr uint64_t kOwnerCheckMs = 1000;
// The queue is taken this many items at a time, and the stop looked at between them.
constexpr size_t kItemsBetweenStopChecks = 5000;
// A pass ends after this many items even when more keep coming, so that the subscription batch
// and the retries are not held up behind a backlog.
constexpr size_t kItemsPerPass = 100 * kItemsBetweenStopChecks;
// A post that keeps failing on a busy window is given up after this long: its ring slot may have
// been reused by then. The window keeps its subscription and takes the instrument's next update.
constexpr uint64_t kRetryLimitMs = 2000;

// An instrument as the registry keys it: market and code, the code's unused bytes zero, so that
// two keys compare as 16 bytes (within a market in the order of the codes).
struct InstrumentKey {
    uint8_t market;
    char code[15];
    bool operator<(const InstrumentKey& other) const { return memcmp(this, &other, sizeof *this) < 0; }
    bool operator==(const InstrumentKey& other) const { return memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(InstrumentKey) == 16, "compared as bytes");

class SubscriptionFanOut {
public:
    SubscriptionFanOut(const FanOutKind& kind, HWND mainFrame, FanOutEnvironment environment);
    // Frees the blocks it posted that no window took (a window closed with them queued).
    ~SubscriptionFanOut();
    SubscriptionFanOut(const SubscriptionFanOut&) = delete;
    SubscriptionFanOut& operator=(const SubscriptionFanOut&) = delete;

    // Drains the queue, applies what it held and sends the batch when its 100 ms are up. False
    // when a stop request ended the pass early (the items not yet applied are given up).
    bool Pass();
    // Applies one item as if it had been queued (the pass's work for one item).
    void Apply(const tagSubscribeItem& item);
    // Sends the batch if it is due (or `force` and not empty).
    void FlushIfDue(bool force = false);
    // Posts each block window's gathered updates as one block (the end of every pass).
    void PostBlocks();
    void Clear();

    // For tests and the benchmark.
    size_t batchSize() const { return m_batch.size(); }
    size_t instruments() const { return m_states.size(); }
    size_t subscribers(const std::string& marketUnderscoreCode) const;
    size_t pendingRetries() const { return m_retries.size(); }
    // Updates gathered for block windows and not yet posted (a busy window's wait included).
    size_t unpostedItems() const;

    static InstrumentKey KeyOf(const tagSubscribeItem& item);

private:
    // What a window that takes blocks has coming: the updates of this pass (and, while its queue
    // is full, of the passes before), in order.
    struct Outbox {
        std::vector<LiveItem> items;
        size_t subscriptions = 0;   // its subscribers: the outbox goes with the last one
        uint64_t checkedMs = 0;     // when the window was last found to be ours
        uint64_t busySinceMs = 0;   // when a post of what waits first failed; 0: none failed
        bool due = false;           // listed in m_due
        HWND carrier = nullptr;     // its thread's carrier; null: posted on its own
    };
    struct Subscriber {
        uint8_t flags;         // high nibble: wants serial data; low nibble: byte 21 of its item
        uint64_t checkedMs;    // when the window was last found to be ours
        WPARAM pendingCommand; // a post that failed on a live window, retried later; 0 for none
        uint32_t pendingSlot;
        uint64_t pendingSinceMs;   // when the first post of what is pending failed
        Outbox* outbox;        // the window's outbox when it takes blocks, else null
    };
    using Subscribers = std::map<HWND, Subscriber>;
    enum class PostResult { Posted, Busy, Gone };

    void Deliver(const tagSubscribeItem& version);
    void Subscribe(const tagSubscribeItem& item);
    void Unsubscribe(const tagSubscribeItem& item);
    void MarketWide(const tagSubscribeItem& item);
    void Append(const tagSubscribeItem& item);
    void Send(std::vector<tagSubscribeItem>& items);
    void SendBatch();
    PostResult PostSlot(const InstrumentKey& key, HWND window, Subscriber& subscriber, WPARAM command, uint32_t slot);
    void Queue(HWND window, Subscriber& subscriber, WPARAM command, uint32_t slot);
    Outbox* OutboxFor(HWND window);
    LiveBlock* NewBlock(HWND window, const Outbox& outbox);
    bool PostOwn(HWND window, Outbox& outbox, uint64_t now);
    void Settle(HWND window, Outbox& outbox, bool posted, uint64_t now);
    void PostBundle(HWND carrier, const std::vector<HWND>& windows, uint64_t now);
    void Forget(HWND window, const Subscriber& subscriber);
    void DropBlockWindow(HWND window);
    void RetryPending();
    void DiscardQueued();
    void DropInstrumentIfUnwanted(const InstrumentKey& key, const tagSubscribeItem& like);
    bool RequestSerial(const tagSubscribeItem& state, int32_t version, const Subscribers& windows);
    std::vector<tagSubscribeItem> m_drained;   // one pass's items, taken under one lock

    const FanOutKind& m_kind;
    HWND m_mainFrame;
    FanOutEnvironment m_env;
    std::map<InstrumentKey, tagSubscribeItem> m_states;   // instrument -> first subscribe item, latest version
    std::map<InstrumentKey, Subscribers> m_subscribers;
    std::set<std::pair<InstrumentKey, HWND>> m_retries;   // subscribers with a pending post
    std::unordered_map<HWND, Outbox> m_outboxes;   // windows that take blocks (stable addresses)
    std::vector<HWND> m_due;                       // outboxes with items, in the order they got them
    std::vector<tagSubscribeItem> m_batch;
    uint64_t m_batchStart = 0;
};

// The windows each serial request was sent for, so that the dispatcher hands a serial reply only
// to the windows of this process that asked for it, whatever window list the reply carries.
// Shared by the fan-out threads (writers) and the UI thread (reader); bounded.
void noteSerialRequest(int market, const char* code, const uint32_t* windows, int count);
// True when `window` asked for the instrument's serial data and has not had its last reply.
bool serialRequested(int market, const char* code, uint32_t window);
// The last chunk of the instrument's serial reply arrived: its windows are done.
void serialAnswered(int market, const char* code);
