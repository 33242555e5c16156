#pragma once
// quotesim: a simulated quote server for tests and for running the terminal on one machine.
// It listens on 127.0.0.1 only, speaks the framed wire protocol (compressed or raw frames), logs
// every frame it receives, answers login and keep-alive itself, keeps the subscriptions it is
// sent, and can be scripted to fail. Market-data payloads (code lists, snapshots, minute bars)
// come from a PayloadProvider; the server treats them as opaque bytes.
#include "unique_socket.h"   // WinSock 2 before <windows.h>
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "market.h"
#include "quorwire.h"

namespace quotesim {

constexpr uint32_t kMaxFrameBytes = 16u << 20;

// One frame as the server received it.
struct Frame {
    int session;            // 1 for the first accepted connection, then 2, 3, ...
    tagFrameHeader header;
    std::string payload;    // uncompressed
};

// Header plus payload as the server sends them: compressed (zlib, level 9) or raw.
std::string BuildFrame(uint32_t command, const std::string& payload, uint32_t window, bool compress);

// Supplies the payloads the server cannot make by itself: everything built with the market-data
// codec. Every method may return an empty string (or false) for "no reply". Called on a
// session's reader thread, or on the caller's thread of PublishStep, with the market model locked.
class PayloadProvider {
public:
    virtual ~PayloadProvider() = default;
    // Reply to cmd_codelist for one market and the version the client holds.
    virtual std::string CodeList(const MarketModel& market, uint8_t marketId, int32_t version) {
        (void)market; (void)marketId; (void)version;
        return {};
    }
    // Full snapshots for the items of one cmd_marketsubscribe request (sent back as 0x20002).
    virtual std::string TickSnapshots(const MarketModel& market, const std::vector<tagSubscribeItem>& items) {
        (void)market; (void)items;
        return {};
    }
    // Minute bars for the items of one cmd_minutesubscribe request (sent back as 0x20015).
    virtual std::string MinuteBars(const MarketModel& market, const std::vector<tagSubscribeItem>& items) {
        (void)market; (void)items;
        return {};
    }
    // Incremental pushes after a step of the market, for the subscribed instruments (positions
    // in Instruments()): ticks go out as 0x20003, minutes as 0x20016.
    virtual std::string TickIncrement(const MarketModel& market, const std::vector<size_t>& instruments) {
        (void)market; (void)instruments;
        return {};
    }
    virtual std::string MinuteIncrement(const MarketModel& market, const std::vector<size_t>& instruments) {
        (void)market; (void)instruments;
        return {};
    }
    // The packed daily bars (daily-bar codec) of one part of a 0x20036 reply for the instrument
    // Instruments()[instrument].
    virtual std::string DailyBars(size_t instrument, const std::vector<tagHistoryData>& bars) {
        (void)instrument; (void)bars;
        return {};
    }
    // Any other command: true with the reply payload to answer it.
    virtual bool Reply(uint32_t command, const std::string& request, std::string* reply) {
        (void)command; (void)request; (void)reply;
        return false;
    }
};

class Server {
public:
    // The provider, if any, must outlive the server.
    explicit Server(PayloadProvider* provider = nullptr);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0: an ephemeral port). False when it cannot.
    bool Start(uint16_t port = 0);
    // Closes the listener and every session and joins their threads.
    void Stop();
    uint16_t port() const { return port_; }
    // Also print every received frame to stdout (the console program does).
    void SetEcho(bool on) { echo_ = on; }
    // Keep received frames for Received() and the waits (default); a long run may turn it off.
    void SetKeepFrames(bool on) { keepFrames_ = on; }

    // ---- Scripting ----
    void SetLoginStatus(uint32_t status);          // status of the next login replies (0 = success)
    void SetLoginReply(const std::string& bytes);  // body of the login reply (status written over bytes 0-3)
    void SetRefuseConnections(bool refuse);        // stop listening (connects fail) until set back
    void SetHangUpOnLogin(bool hangUp);            // close a session when its login arrives, unanswered
    void SetWithholdReplies(bool withhold);        // log requests but answer none
    void SetDrip(bool drip);                       // send every byte in its own send()
    void SetCompress(bool compress);               // compressed frames (default) or raw ones
    // Replies carry this window instead of the requester's (0 in `window` means: echo). For the
    // tests of foreign or missing windows.
    void SetReplyWindow(uint32_t window);
    // Daily bars per part of a 0x20036 reply (default 500); longer histories go in several parts.
    void SetDailyPartBars(int bars);
    void DropConnections();                        // close every open session
    int Kick();                                    // command 0 to every session; how many got it
    // A frame to the newest open session; false when there is none or the send failed.
    bool Push(uint32_t command, const std::string& payload, uint32_t window = 0);
    // Raw bytes to the newest open session (hostile frames, several frames in one send).
    bool SendRaw(const std::string& bytes);
    // Advances the market model by `tenths` and pushes the provider's increments for the
    // subscribed instruments to every open session. Returns the number of frames sent.
    int PublishStep(int32_t tenths = 30);

    // ---- Observation ----
    std::vector<Frame> Received() const;
    size_t CountReceived(uint32_t command) const;
    // Waits until `done(received frames)` holds or the time-out passes; returns whether it held.
    bool WaitFor(const std::function<bool(const std::vector<Frame>&)>& done, DWORD timeoutMs = 5000) const;
    bool WaitForCommand(uint32_t command, size_t count = 1, DWORD timeoutMs = 5000) const;
    int OpenSessions() const;
    int AcceptedSessions() const;
    bool WaitForOpenSessions(int count, DWORD timeoutMs = 5000) const;
    // Instrument keys ("%d_%s") currently subscribed for ticks and for minutes (of any instrument,
    // known to the model or not).
    std::set<std::string> TickSubscriptions() const;
    std::set<std::string> MinuteSubscriptions() const;

private:
    struct Session;
    bool Listen(uint16_t port);
    void AcceptLoop();
    void ReadLoop(std::shared_ptr<Session> session);
    void Handle(Session& session, const Frame& frame);
    bool SendFrame(Session& session, uint32_t command, const std::string& payload, uint32_t window);
    bool SendBytes(Session& session, const std::string& bytes);
    void Subscribe(std::set<std::string>& keys, const std::vector<tagSubscribeItem>& items);
    void AnswerDailyHistory(Session& session, const std::string& request, uint32_t window);

    PayloadProvider* provider_;
    quor::unique_socket listener_;
    uint16_t port_ = 0;
    std::atomic<bool> echo_{false};
    std::atomic<bool> keepFrames_{true};
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex lock_;
    // Held across building and sending market data (subscription answers and pushes), outside
    // lock_: increments are computed from what was sent last, so a push must never overtake the
    // snapshot it builds on.
    std::mutex publishLock_;
    mutable std::condition_variable changed_;
    std::vector<std::shared_ptr<Session>> sessions_;
    std::vector<Frame> received_;
    std::set<std::string> tickKeys_, minuteKeys_;
    MarketModel market_;
    int accepted_ = 0;
    uint32_t loginStatus_ = 0;
    std::string loginReply_;
    bool listening_ = false;
    bool refuse_ = false, hangUpOnLogin_ = false, withhold_ = false, drip_ = false, compress_ = true;
    uint32_t replyWindow_ = 0;
    int dailyPartBars_ = 500;
};

}  // namespace quotesim
