#include "quorsocketcomm.h"   // WinSock 2 before <windows.h>

#include "FanOut.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "LiveCounters.h"
#include "quormessages.h"
#include "unique_handle.h"

const FanOutKind kTickFanOut = {true, cmd_marketsubscribe, cmd_marketsubscribe, cmd_publishmarket, cmd_marketserial,
                                &quor_popSubscribeHQTickData, &quor_hqticksubscribe_cs};
const FanOutKind kMinuteFanOut = {false, cmd_minutesubscribe, cmd_minutesubscribe, cmd_publishminute,
                                  cmd_minuteserial, &quor_popSubscribeHQMinuteData, &quor_hqminutesubscribe_cs};

namespace {

bool IsOwnWindow(HWND window) {
    DWORD process = 0;
    return window && ::IsWindow(window) && ::GetWindowThreadProcessId(window, &process) &&
           process == ::GetCurrentProcessId();
}

constexpr uint8_t kActionMarketAgain = 2;
constexpr uint8_t kActionMarketReset = 3;
constexpr uint8_t kActionMarketReloaded = 4;

}  // namespace

FanOutEnvironment FanOutEnvironment::Default() {
    FanOutEnvironment env;
    env.send = [](uint32_t command, const std::string& payload) {
        quorSocketRequest(nullptr, command, const_cast<char*>(payload.data()), (unsigned long)payload.size(), 0);
    };
    env.post = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return ::PostMessageW(window, message, wParam, lParam) != 0;
    };
    env.ownWindow = &IsOwnWindow;
    env.nowMs = [] { return (uint64_t)::GetTickCount64(); };
    env.takesBlocks = &liveBlockAccepted;
    env.carrierOf = &liveBlockCarrierOf;
    return env;
}

SubscriptionFanOut::SubscriptionFanOut(const FanOutKind& kind, HWND mainFrame, FanOutEnvironment environment)
    : m_kind(kind), m_mainFrame(mainFrame), m_env(std::move(environment)) {
    m_batch.reserve(kBatchCapacity);
}

SubscriptionFanOut::~SubscriptionFanOut() { liveBlockReclaimFrom(this); }

InstrumentKey SubscriptionFanOut::KeyOf(const tagSubscribeItem& item) {
    InstrumentKey key = {};
    key.market = item.market;
    memcpy(key.code, item.code, strnlen(item.code, sizeof item.code));
    return key;
}

size_t SubscriptionFanOut::subscribers(const std::string& marketUnderscoreCode) const {
    const size_t cut = marketUnderscoreCode.find('_');
    if (cut == std::string::npos) return 0;
    tagSubscribeItem item = {};
    item.market = (uint8_t)atoi(marketUnderscoreCode.substr(0, cut).c_str());
    const std::string code = marketUnderscoreCode.substr(cut + 1);
    memcpy(item.code, code.data(), std::min(code.size(), sizeof item.code));
    auto found = m_subscribers.find(KeyOf(item));
    return found == m_subscribers.end() ? 0 : found->second.size();
}

size_t SubscriptionFanOut::unpostedItems() const {
    size_t n = 0;
    for (const auto& entry : m_outboxes) n += entry.second.items.size();
    return n;
}

bool SubscriptionFanOut::Pass() {
    // The queue is taken in parts of a bounded size: the lock is held only while a part is moved
    // out (the decoder holds it for a whole payload, and taking it once per part rather than once
    // per item keeps the two threads from handing it back and forth; the pop takes it again
    // inside, which a critical section lets its holder do). The stop is looked at between parts,
    // with no lock held, so a long backlog never holds up the program's exit.
    size_t taken = 0;
    for (;;) {
        {
            quor::scoped_lock lock(m_kind.queueLock);
            tagSubscribeItem item;
            while (m_drained.size() < kItemsBetweenStopChecks && m_kind.pop(item)) m_drained.push_back(item);
        }
        const bool more = m_drained.size() == kItemsBetweenStopChecks;
        for (const tagSubscribeItem& item : m_drained) Apply(item);
        taken += m_drained.size();
        m_drained.clear();
        PostBlocks();   // a long backlog reaches its windows part by part
        if (!more || taken >= kItemsPerPass) break;
        if (m_env.stopRequested && m_env.stopRequested()) {
            DiscardQueued();
            return false;
        }
    }
    RetryPending();
    FlushIfDue();
    return true;
}

// The session ends: what still waits is for nobody. It goes part by part, the lock let go between
// parts.
void SubscriptionFanOut::DiscardQueued() {
    for (bool more = true; more;) {
        quor::scoped_lock lock(m_kind.queueLock);
        tagSubscribeItem item;
        size_t n = 0;
        while (n < kItemsBetweenStopChecks && m_kind.pop(item)) ++n;
        more = n == kItemsBetweenStopChecks;
    }
}

void SubscriptionFanOut::Apply(const tagSubscribeItem& item) {
    switch (item.action) {
    case kSubscribeActionVersion: Deliver(item); break;
    case kSubscribeActionAdd:
        if (item.code[0]) Subscribe(item);
        break;
    case kSubscribeActionRemove:
        if (item.code[0]) Unsubscribe(item);
        break;
    case kActionMarketAgain:
    case kActionMarketReset:
    case kActionMarketReloaded: MarketWide(item); break;
    default: break;   // nothing else is a subscription item
    }
}

void SubscriptionFanOut::Clear() {
    m_states.clear();
    m_subscribers.clear();
    m_retries.clear();
    m_batch.clear();
    m_outboxes.clear();
    m_due.clear();
}

SubscriptionFanOut::Outbox* SubscriptionFanOut::OutboxFor(HWND window) {
    auto found = m_outboxes.find(window);
    if (found != m_outboxes.end()) return &found->second;
    if (!m_env.takesBlocks || !m_env.takesBlocks(window)) return nullptr;
    Outbox& outbox = m_outboxes[window];
    outbox.checkedMs = m_env.nowMs();
    if (m_env.carrierOf) outbox.carrier = m_env.carrierOf(window);
    return &outbox;
}

// An update for a block window waits in its outbox until the pass ends.
void SubscriptionFanOut::Queue(HWND window, Subscriber& subscriber, WPARAM command, uint32_t slot) {
    Outbox& outbox = *subscriber.outbox;
    outbox.items.push_back({(uint32_t)command, slot});
    if (!outbox.due) {
        outbox.due = true;
        m_due.push_back(window);
    }
}

// Before a subscriber is erased: a block window's outbox goes with its last subscription, unless
// updates still wait in it (PostBlocks lets it go once they are out).
void SubscriptionFanOut::Forget(HWND window, const Subscriber& subscriber) {
    Outbox* outbox = subscriber.outbox;
    if (!outbox || --outbox->subscriptions || outbox->due) return;
    m_outboxes.erase(window);
}

// The window is gone or no longer ours: every subscription of it goes, and the blocks it never
// took are freed. An instrument nobody wants any more is unsubscribed at the server.
void SubscriptionFanOut::DropBlockWindow(HWND window) {
    std::vector<InstrumentKey> emptied;
    for (auto& entry : m_subscribers) {
        auto subscriber = entry.second.find(window);
        if (subscriber == entry.second.end()) continue;
        entry.second.erase(subscriber);
        if (entry.second.empty()) emptied.push_back(entry.first);
    }
    m_outboxes.erase(window);
    liveBlockReclaim(window);
    liveCount(liveCounters().failedPosts);
    for (const InstrumentKey& key : emptied) {
        auto state = m_states.find(key);
        if (state != m_states.end()) DropInstrumentIfUnwanted(key, state->second);
    }
}

void SubscriptionFanOut::PostBlocks() {
    if (m_due.empty()) return;
    // The windows mostly share one thread, which takes the blocks in the order they were posted:
    // the fewest updates go first, so that a window with little to do (a chart of one instrument)
    // shows its tick before a page of rows is worked through, and the main frame's (its bottom
    // bar, painted with the frame's next paint anyway) goes last.
    std::vector<std::pair<size_t, HWND>> ranked;
    ranked.reserve(m_due.size());
    for (HWND window : m_due) {
        auto found = m_outboxes.find(window);
        const size_t items = found == m_outboxes.end() ? 0 : found->second.items.size();
        ranked.emplace_back(window == m_mainFrame ? SIZE_MAX : items, window);
    }
    m_due.clear();
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const std::pair<size_t, HWND>& a, const std::pair<size_t, HWND>& b) { return a.first < b.first; });
    const uint64_t now = m_env.nowMs();
    // Windows of a thread that has a carrier go in one bundle for it (in the same order); the
    // others get their blocks one post each.
    std::vector<std::pair<HWND, std::vector<HWND>>> bundles;
    for (const auto& entry : ranked) {
        const HWND window = entry.second;
        auto found = m_outboxes.find(window);
        if (found == m_outboxes.end()) continue;
        Outbox& outbox = found->second;
        outbox.due = false;
        if (!outbox.items.empty()) {
            // The window's checks, once for all its updates of the pass (and at most once a second).
            if (now - outbox.checkedMs >= kOwnerCheckMs) {
                if (!m_env.ownWindow(window)) {
                    DropBlockWindow(window);
                    continue;
                }
                outbox.checkedMs = now;
            }
            if (outbox.carrier) {
                auto group = std::find_if(bundles.begin(), bundles.end(),
                                          [&](const std::pair<HWND, std::vector<HWND>>& b) { return b.first == outbox.carrier; });
                if (group == bundles.end()) group = bundles.insert(bundles.end(), {outbox.carrier, {}});
                group->second.push_back(window);
                continue;
            }
            if (!PostOwn(window, outbox, now)) continue;   // dropped
        }
        if (!outbox.due && outbox.subscriptions == 0) m_outboxes.erase(found);
    }
    for (const auto& group : bundles) PostBundle(group.first, group.second, now);
}

// A window's block posted on its own. False when the window was found gone and dropped.
bool SubscriptionFanOut::PostOwn(HWND window, Outbox& outbox, uint64_t now) {
    LiveBlock* block = NewBlock(window, outbox);
    if (!(block && m_env.post(window, WM_LIVE_BLOCK, (WPARAM)block->count, (LPARAM)block))) {
        liveBlockDelete(block);
        if (block && !m_env.ownWindow(window)) {
            DropBlockWindow(window);
            return false;
        }
        block = nullptr;
    }
    Settle(window, outbox, block != nullptr, now);
    return true;
}

LiveBlock* SubscriptionFanOut::NewBlock(HWND window, const Outbox& outbox) {
    const UINT message = window == m_mainFrame ? WM_SUBSCRIBE_DATA_MAINFRAME : WM_SOCKET_DATA;
    return liveBlockNew(this, window, message, outbox.items.data(), (uint32_t)outbox.items.size());
}

// After a window's block was posted (on its own or in a bundle), or could not be.
void SubscriptionFanOut::Settle(HWND window, Outbox& outbox, bool posted, uint64_t now) {
    LiveCounterBlock& counters = liveCounters();
    if (posted) {
        // Counted in items, as a post of each on its own would be.
        liveCount(counters.windowPosts, (LONG64)outbox.items.size());
        liveCountWindowPost(window, (LONG64)outbox.items.size());
        outbox.items.clear();
        outbox.busySinceMs = 0;
        return;
    }
    // Its queue is full for a moment: what waits goes with the next pass's updates, unless the
    // window stays busy so long that its slots may have been reused.
    liveCount(counters.busyPosts);
    if (!outbox.busySinceMs) {
        outbox.busySinceMs = now ? now : 1;
    } else if (now - outbox.busySinceMs >= kRetryLimitMs) {
        outbox.items.clear();
        outbox.busySinceMs = 0;
    }
    if (!outbox.items.empty() && !outbox.due) {
        outbox.due = true;
        m_due.push_back(window);
    }
}

// One post to a thread's carrier for all of `windows` (each an outbox with updates, checked).
// A carrier that is gone is forgotten and its windows are posted one by one; one whose queue is
// full leaves every window's updates waiting, as a busy window's would.
void SubscriptionFanOut::PostBundle(HWND carrier, const std::vector<HWND>& windows, uint64_t now) {
    std::vector<LiveBundleEntry> entries;
    entries.reserve(windows.size());
    for (HWND window : windows) {
        auto found = m_outboxes.find(window);
        if (found == m_outboxes.end()) continue;
        LiveBlock* block = NewBlock(window, found->second);
        if (block) entries.push_back({window, block, block->count});
        else Settle(window, found->second, false, now);
    }
    if (entries.empty()) return;
    LiveBundle* bundle = liveBundleNew(this, carrier, entries.data(), (uint32_t)entries.size());
    const bool posted = bundle && m_env.post(carrier, WM_LIVE_BLOCK, (WPARAM)bundle->count, (LPARAM)bundle);
    if (!posted) {
        liveBundleDelete(bundle);
        for (const LiveBundleEntry& entry : entries) liveBlockDelete(entry.block);
    }
    const bool carrierGone = !posted && bundle && !m_env.ownWindow(carrier);
    if (carrierGone)
        for (auto& entry : m_outboxes)
            if (entry.second.carrier == carrier) entry.second.carrier = nullptr;
    for (const LiveBundleEntry& entry : entries) {
        auto found = m_outboxes.find(entry.window);
        if (found == m_outboxes.end()) continue;
        if (carrierGone) {
            if (!PostOwn(entry.window, found->second, now)) continue;   // dropped
        } else {
            Settle(entry.window, found->second, posted, now);
        }
        if (!found->second.due && found->second.subscriptions == 0) m_outboxes.erase(found);
    }
}

// Posts to a subscriber. Gone: the window is gone or no longer one of this process's, and must be
// dropped. Busy: the post failed on a live window of ours (its message queue is full while its
// thread is busy); the subscriber stays and the latest slot is posted again on a later pass, the
// stronger of the two commands kept so that a full record is never lost to an update.
SubscriptionFanOut::PostResult SubscriptionFanOut::PostSlot(const InstrumentKey& key, HWND window,
                                                            Subscriber& subscriber, WPARAM command, uint32_t slot) {
    const uint64_t now = m_env.nowMs();
    if (now - subscriber.checkedMs >= kOwnerCheckMs) {
        if (!m_env.ownWindow(window)) return PostResult::Gone;
        subscriber.checkedMs = now;
    }
    if (subscriber.pendingCommand == m_kind.fullCommand) command = m_kind.fullCommand;
    const UINT message = window == m_mainFrame ? WM_SUBSCRIBE_DATA_MAINFRAME : WM_SOCKET_DATA;
    if (m_env.post(window, message, command, (LPARAM)slot)) {
        if (subscriber.pendingCommand) {
            subscriber.pendingCommand = 0;
            m_retries.erase({key, window});
        }
        return PostResult::Posted;
    }
    if (!m_env.ownWindow(window)) return PostResult::Gone;
    subscriber.checkedMs = now;
    if (!subscriber.pendingCommand) subscriber.pendingSinceMs = now;
    subscriber.pendingCommand = command;
    subscriber.pendingSlot = slot;
    m_retries.insert({key, window});
    liveCount(liveCounters().busyPosts);
    return PostResult::Busy;
}

void SubscriptionFanOut::RetryPending() {
    if (m_retries.empty()) return;
    const std::vector<std::pair<InstrumentKey, HWND>> due(m_retries.begin(), m_retries.end());
    for (const auto& entry : due) {
        auto windows = m_subscribers.find(entry.first);
        auto subscriber = windows == m_subscribers.end() ? Subscribers::iterator() : windows->second.find(entry.second);
        if (windows == m_subscribers.end() || subscriber == windows->second.end() ||
            !subscriber->second.pendingCommand) {
            m_retries.erase(entry);
            continue;
        }
        if (m_env.nowMs() - subscriber->second.pendingSinceMs >= kRetryLimitMs) {
            subscriber->second.pendingCommand = 0;
            m_retries.erase(entry);
            continue;
        }
        const PostResult result = PostSlot(entry.first, entry.second, subscriber->second,
                                           subscriber->second.pendingCommand, subscriber->second.pendingSlot);
        if (result == PostResult::Posted) {
            liveCount(liveCounters().windowPosts);
            liveCountWindowPost(entry.second);
        } else if (result == PostResult::Gone) {
            liveCount(liveCounters().failedPosts);
            m_retries.erase(entry);
            Forget(entry.second, subscriber->second);
            windows->second.erase(subscriber);
            if (windows->second.empty()) {
                auto state = m_states.find(entry.first);
                if (state != m_states.end()) DropInstrumentIfUnwanted(entry.first, state->second);
            }
        }
    }
}

// Nobody wants the instrument (any more): the server can stop sending it.
void SubscriptionFanOut::DropInstrumentIfUnwanted(const InstrumentKey& key, const tagSubscribeItem& like) {
    auto found = m_subscribers.find(key);
    if (found != m_subscribers.end()) {
        if (!found->second.empty()) return;
        m_subscribers.erase(found);
    }
    tagSubscribeItem remove = like;
    remove.action = kSubscribeActionRemove;
    remove.kind = 0;
    remove.owner = 0;
    remove.slot = 0;
    Unsubscribe(remove);
}

void SubscriptionFanOut::Deliver(const tagSubscribeItem& version) {
    const InstrumentKey key = KeyOf(version);
    auto state = m_states.find(key);
    if (state != m_states.end()) {
        state->second.version = version.version;
        state->second.slot = version.slot;
    }
    LiveCounterBlock& counters = liveCounters();
    auto found = m_subscribers.find(key);
    if (found != m_subscribers.end()) {
        const WPARAM command = version.kind == 1 ? m_kind.fullCommand : m_kind.updateCommand;
        Subscribers& windows = found->second;
        LONG64 posts = 0, failed = 0;
        for (auto it = windows.begin(); it != windows.end();) {
            if (!it->first) {
                ++it;   // a silent subscription: nothing to post
                continue;
            }
            if (it->second.outbox) {
                Queue(it->first, it->second, command, version.slot);
                ++it;
                continue;
            }
            const PostResult result = PostSlot(key, it->first, it->second, command, version.slot);
            if (result == PostResult::Gone) {
                ++failed;
                m_retries.erase({key, it->first});
                Forget(it->first, it->second);
                it = windows.erase(it);
                continue;
            }
            if (result == PostResult::Posted) {
                ++posts;
                liveCountWindowPost(it->first);
            }
            ++it;
        }
        liveCount(counters.windowPosts, posts);
        liveCount(counters.failedPosts, failed);
        liveCount(windows.empty() ? counters.itemsUnsubscribed : counters.itemsDelivered);
        if (!windows.empty()) return;
    } else {
        liveCount(counters.itemsUnsubscribed);
    }
    DropInstrumentIfUnwanted(key, version);
}

void SubscriptionFanOut::Subscribe(const tagSubscribeItem& item) {
    const InstrumentKey key = KeyOf(item);
    const HWND owner = HwndFromWire(item.owner);
    // A window that is not ours is never taken in; a null owner stays silent.
    if (owner && !m_env.ownWindow(owner)) return;
    const Subscriber subscriber = {(uint8_t)((item.kind & 0xF) << 4 | (item.custom & 0xF)), m_env.nowMs(), 0, 0, 0,
                                   owner ? OutboxFor(owner) : nullptr};
    auto found = m_subscribers.find(key);
    if (found == m_subscribers.end()) {
        m_subscribers[key][owner] = subscriber;
        if (subscriber.outbox) ++subscriber.outbox->subscriptions;
        m_states[key] = item;
        Append(item);
        return;
    }
    const auto added = found->second.emplace(owner, subscriber);
    if (added.second && subscriber.outbox) ++subscriber.outbox->subscriptions;
    Subscriber& taken = added.first->second;
    auto state = m_states.find(key);
    // A further subscriber gets what the first one already has (once there is something), unless
    // it asked not to.
    if (state == m_states.end() || state->second.slot == 0 || !owner || item.custom != 0) return;
    if (taken.outbox) {
        Queue(owner, taken, m_kind.fullCommand, state->second.slot);
    } else if (PostSlot(key, owner, taken, m_kind.fullCommand, state->second.slot) == PostResult::Gone) {
        m_retries.erase({key, owner});
        Forget(owner, taken);
        found->second.erase(added.first);
    }
}

void SubscriptionFanOut::Unsubscribe(const tagSubscribeItem& item) {
    const InstrumentKey key = KeyOf(item);
    auto found = m_subscribers.find(key);
    if (found != m_subscribers.end()) {
        const HWND owner = HwndFromWire(item.owner);
        auto subscriber = found->second.find(owner);
        if (subscriber != found->second.end()) {
            Forget(owner, subscriber->second);
            found->second.erase(subscriber);
        }
        m_retries.erase({key, owner});
        if (!found->second.empty()) return;
        m_subscribers.erase(found);
    }
    Append(item);
    m_states.erase(key);
}

void SubscriptionFanOut::Append(const tagSubscribeItem& item) {
    if (m_batch.size() >= kBatchCapacity) SendBatch();   // a full batch goes out now
    if (m_batch.empty()) m_batchStart = m_env.nowMs();
    m_batch.push_back(item);
}

void SubscriptionFanOut::FlushIfDue(bool force) {
    if (m_batch.empty()) return;
    if (force || m_env.nowMs() - m_batchStart >= kBatchWindowMs) SendBatch();
}

void SubscriptionFanOut::SendBatch() {
    // A subscription whose instrument lost every subscriber meanwhile goes out blank.
    for (tagSubscribeItem& item : m_batch)
        if (item.action == kSubscribeActionAdd && m_subscribers.find(KeyOf(item)) == m_subscribers.end())
            memset(&item, 0, sizeof item);
    Send(m_batch);
    m_batch.clear();
}

void SubscriptionFanOut::Send(std::vector<tagSubscribeItem>& items) {
    if (items.empty()) return;
    const int32_t count = (int32_t)items.size();
    std::string payload;
    if (!m_kind.tick) payload += '\0';
    payload.append(reinterpret_cast<const char*>(&count), 4);
    payload.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tagSubscribeItem));
    // The minute request declares 31n + 4 bytes after its leading zero byte, so the unused last
    // byte of the last item stays behind; the server reads it so.
    if (!m_kind.tick) payload.resize(payload.size() - 1);
    m_env.send(m_kind.batchCommand, payload);
}

bool SubscriptionFanOut::RequestSerial(const tagSubscribeItem& state, int32_t version, const Subscribers& windows) {
    uint32_t listed[kSerialWindowLimit] = {};
    int count = 0;
    for (const auto& entry : windows) {
        if (count == kSerialWindowLimit) break;
        if (entry.first && (entry.second.flags >> 4) != 0) listed[count++] = HwndToWire(entry.first);
    }
    if (count == 0) return false;
    // Tick request: market, code[15], version, count, windows[50] (224 bytes); the minute request
    // has two zero bytes before the count (226 bytes).
    const size_t countAt = m_kind.tick ? 20 : 22;
    std::string payload(countAt + 4 + sizeof listed, '\0');
    payload[0] = (char)state.market;
    memcpy(&payload[1], state.code, strnlen(state.code, sizeof state.code - 1));
    memcpy(&payload[16], &version, 4);
    memcpy(&payload[countAt], &count, 4);
    memcpy(&payload[countAt + 4], listed, sizeof listed);
    if (m_kind.tick) noteSerialRequest(state.market, state.code, listed, count);
    m_env.send(m_kind.serialCommand, payload);
    return true;
}

void SubscriptionFanOut::MarketWide(const tagSubscribeItem& item) {
    const uint8_t market = item.market;
    if (!m_batch.empty()) {
        // What is waiting goes out first, without the market's subscriptions: they follow anew.
        std::vector<tagSubscribeItem> kept;
        kept.reserve(m_batch.size());
        for (const tagSubscribeItem& queued : m_batch)
            if (!(queued.action == kSubscribeActionAdd && queued.market == market)) kept.push_back(queued);
        m_batch.swap(kept);
        SendBatch();
    }
    bool serialSent = false;
    for (const auto& entry : m_states) {
        const tagSubscribeItem& state = entry.second;
        if (state.market != market) continue;
        tagSubscribeItem again = state;
        again.kind = 0;   // the serial wish is this registry's business, not the server's
        if (item.action == kActionMarketReset) {
            again.action = kSubscribeActionRemove;
            Append(again);
            continue;
        }
        again.action = kSubscribeActionAdd;
        if (item.action == kActionMarketReloaded) again.version = 0;
        Append(again);
        if (m_kind.tick && item.action == kActionMarketAgain) {
            char line[64];
            snprintf(line, sizeof line, "subscribe-tick-1,%.15s,%d\r\n", state.code, (int)state.version);
            ::OutputDebugStringA(line);
        }
        auto windows = m_subscribers.find(entry.first);
        if (windows != m_subscribers.end() && RequestSerial(state, again.version + 1, windows->second))
            serialSent = true;
    }
    if (item.action == kActionMarketAgain) {
        if (serialSent && !m_batch.empty()) m_batchStart = m_env.nowMs();
    } else if (!m_batch.empty()) {
        SendBatch();
    }
}

// ---- serial requests --------------------------------------------------------------------------

namespace {

constexpr size_t kSerialKeysKept = 4096;

struct SerialRegistry {
    quor::critical_section lock;
    std::map<std::string, std::set<uint32_t>> windows;
};

SerialRegistry& Serials() {
    static SerialRegistry registry;
    return registry;
}

std::string SerialKey(int market, const char* code) {
    char text[40];
    snprintf(text, sizeof text, "%d_%.*s", market, code ? (int)strnlen(code, 15) : 0, code ? code : "");
    return text;
}

}  // namespace

void noteSerialRequest(int market, const char* code, const uint32_t* windows, int count) {
    SerialRegistry& r = Serials();
    quor::scoped_lock lock(r.lock);
    const std::string key = SerialKey(market, code);
    if (r.windows.size() >= kSerialKeysKept && r.windows.find(key) == r.windows.end())
        r.windows.erase(r.windows.begin());   // an old request that was never answered
    auto& set = r.windows[key];
    for (int i = 0; i < count; ++i) set.insert(windows[i]);
}

bool serialRequested(int market, const char* code, uint32_t window) {
    SerialRegistry& r = Serials();
    quor::scoped_lock lock(r.lock);
    auto found = r.windows.find(SerialKey(market, code));
    return found != r.windows.end() && found->second.count(window) != 0;
}

void serialAnswered(int market, const char* code) {
    SerialRegistry& r = Serials();
    quor::scoped_lock lock(r.lock);
    r.windows.erase(SerialKey(market, code));
}
