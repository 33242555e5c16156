#pragma once
// quotesim: the simulated quote service a terminal lives on, for tests and for running the
// terminal on one machine. It listens on 127.0.0.1 only, speaks the framed wire protocol
// (compressed or raw frames), answers every command of tools/quotesim/PROTOCOL.md from a seeded
// universe and a market that moves on a session clock, keeps each connection's subscriptions and
// pushes what they cover, logs received frames for tests, and can be scripted to fail.
#include "unique_socket.h"   // WinSock 2 before <windows.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "calendar.h"
#include "clock.h"
#include "market.h"
#include "pricepath.h"
#include "quorwire.h"
#include "universe.h"

namespace quotesim {

constexpr uint32_t kMaxFrameBytes = 16u << 20;
// Versions a freshly installed terminal holds (its default update\version.cache): with these the
// login goes through without an upgrade.
constexpr uint32_t kProgramVersion = 1;
constexpr uint32_t kUpdaterVersion = 1;
constexpr uint32_t kDataVersion = 1;
// The documented test user, besides the built-in visitor.
constexpr const char* kTestUser = "13800000001";
constexpr const char* kTestPassword = "corvane1";
constexpr const char* kVisitorUser = "yuiydd.ofewnc";
constexpr const char* kVisitorPassword = "wexlor.pi";

// One frame as the server received it.
struct Frame {
    int session;            // 1 for the first accepted connection, then 2, 3, ...
    tagFrameHeader header;
    std::string payload;    // uncompressed
};

// Header plus payload as the server sends them: compressed (zlib, level 9) or raw.
std::string BuildFrame(uint32_t command, const std::string& payload, uint32_t window, bool compress);

// Lets a test answer some commands itself. Each method returns empty (or false) to leave the
// command to the service.
class PayloadProvider {
public:
    virtual ~PayloadProvider() = default;
    // The packed bars of one daily-history part (0x20021, 0x20036) of Instruments()[instrument].
    virtual std::string DailyBars(size_t instrument, const std::vector<tagHistoryData>& bars) {
        (void)instrument; (void)bars;
        return {};
    }
    // Any command: true with the reply payload to answer it instead of the service.
    virtual bool Reply(uint32_t command, const std::string& request, std::string* reply) {
        (void)command; (void)request; (void)reply;
        return false;
    }
};

// How a scripted answer is spoiled (the terminal's tests of hostile replies).
enum class Malformed {
    kNone,
    kTruncated,       // the payload cut to half its length
    kInflatedCount,   // the answer's count field set to 0x7FFFFFFF
    kForeignWindow,   // the frame names kForeignWindow instead of the requester
    kHangUp,          // half of the frame is sent, then the session is closed
};
constexpr uint32_t kForeignWindow = 0x00010010;

// How an offered upgrade file's signature ("<name>.sig", served through 0x10002 as well) comes.
enum class UpgradeSignature {
    kSigned,     // by the test key (upgrade_signing.h)
    kMissing,    // no signature file: asking for it answers status 8
    kOtherKey,   // by a key the terminal does not trust
    kTampered,   // by the test key, over the contents before one byte was changed
};

struct UpgradeFile {
    std::string name;       // file name in code page 936, as 0x10002 asks for it
    std::string contents;
    UpgradeSignature signature = UpgradeSignature::kSigned;
};

class Server {
public:
    // The library's server runs on a manual clock at 09:25 of kDefaultTradeDate unless told
    // otherwise (SetClock before Start). The provider, if any, must outlive the server.
    explicit Server(PayloadProvider* provider = nullptr, uint32_t seed = kDefaultSeed);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0: an ephemeral port). False when it cannot.
    bool Start(uint16_t port = 0);
    // Closes the listener and every session and joins their threads.
    void Stop();
    uint16_t port() const { return port_; }
    void SetEcho(bool on) { echo_ = on; }               // print every received frame to stdout
    void SetKeepFrames(bool on) { keepFrames_ = on; }   // keep received frames for Received()
    const Universe& universe() const { return *universe_; }

    // ---- Clock and market ----
    void SetClock(std::shared_ptr<Clock> clock);
    ManualClock* manualClock() const { return manual_; }   // null unless the clock is manual
    // Moves a manual clock on by `tenths`, then publishes. Returns the frames pushed.
    int PublishStep(int32_t tenths = 30);
    // Brings the market to the clock's instant and pushes what subscribers are owed.
    int Publish();
    // When the last publication that pushed anything began sending (its market already brought
    // to the clock's instant): where a push's way to the client starts, without the simulation
    // before it. The clock's epoch until something was pushed.
    std::chrono::steady_clock::time_point LastPushSent() const;
    // Publishes every `intervalMs` on a thread of its own until Stop (the program runs so).
    void RunClock(DWORD intervalMs);
    // Runs `f` with the market locked (tests read snapshots, trade dates and versions so).
    void WithMarket(const std::function<void(const MarketModel&)>& f) const;

    // ---- Scripting ----
    void SetLoginStatus(uint32_t status);          // status of the next login replies (0 = by the accounts)
    void SetLoginReply(const std::string& bytes);  // login reply body used instead of the built one
    void SetRefuseConnections(bool refuse);        // stop listening (connects fail) until set back
    void SetHangUpOnLogin(bool hangUp);            // close a session when its login arrives, unanswered
    // Sends `count` frames of `command` (window 0) ahead of every login reply; count 0 stops it.
    void SetFramesBeforeLoginReply(uint32_t command, int count);
    void SetWithholdReplies(bool withhold);        // log requests but answer none
    void SetDrip(bool drip);                       // send every byte in its own send()
    void SetCompress(bool compress);               // compressed frames (default) or raw ones
    void SetReplyWindow(uint32_t window);          // every reply names this window (0: the requester's)
    void SetDailyPartBars(int bars);               // daily bars per history part (default 500)
    void SetChunkRecords(size_t records);          // records per reference-data chunk
    void SetSerialChunkBytes(size_t bytes);        // bytes of tick data per 0x20031 chunk
    void FailCommand(uint32_t command, bool fail);          // answer nothing to this command
    void SetMalformed(uint32_t command, Malformed how);     // spoil every answer to this command
    void ChangeMarketVersion(int market);          // the market's code list moves to a new version
    void SetIncrementalCodeList(int market, bool incremental);
    // Announce a newer program: the login reply carries `programVersion`, 0x10005 lists the files
    // and 0x10002 serves them (and "quorAutoUpdate.exe" when `updaterVersion` is new).
    void OfferUpgrade(uint32_t programVersion, uint32_t updaterVersion, const std::vector<UpgradeFile>& files);
    void SetFileChunkBytes(size_t bytes);          // bytes per 0x10002 chunk (default 65536)
    void DropConnections();                        // close every open session
    int Kick();                                    // command 0 to every session; how many got it
    bool Push(uint32_t command, const std::string& payload, uint32_t window = 0);   // to the newest session
    bool SendRaw(const std::string& bytes);        // raw bytes to the newest session

    // ---- Accounts ----
    // The last verification code issued for a phone number ("" when none).
    std::string VerificationCode(const std::string& phone) const;
    bool HasUser(const std::string& name) const;

    // ---- Observation ----
    std::vector<Frame> Received() const;
    size_t CountReceived(uint32_t command) const;
    // The waits return as soon as the frames are there; the default bound leaves room for a
    // loaded machine.
    bool WaitFor(const std::function<bool(const std::vector<Frame>&)>& done, DWORD timeoutMs = 20000) const;
    bool WaitForCommand(uint32_t command, size_t count = 1, DWORD timeoutMs = 20000) const;
    int OpenSessions() const;
    int AcceptedSessions() const;
    bool WaitForOpenSessions(int count, DWORD timeoutMs = 20000) const;
    // Keys ("%d_%s") subscribed by any open session, for ticks and for minutes.
    std::set<std::string> TickSubscriptions() const;
    std::set<std::string> MinuteSubscriptions() const;

private:
    struct Session;
    struct Account {
        std::string password;
        uint32_t status;   // login status for this user: 0, 6 disabled, 7 not permitted
        int level;
    };
    using Handler = void (Server::*)(Session&, const Frame&, uint32_t window);
    static const std::map<uint32_t, Handler>& Handlers();

    bool Listen(uint16_t port);
    void AcceptLoop();
    void ReadLoop(std::shared_ptr<Session> session);
    void Handle(Session& session, const Frame& frame);
    bool SendFrame(Session& session, uint32_t command, const std::string& payload, uint32_t window);
    bool SendBytes(Session& session, const std::string& bytes);
    // Sends an answer after the scripting had its say (failed, spoiled, foreign window).
    bool Answer(Session& session, uint32_t command, std::string payload, uint32_t window);
    std::vector<std::shared_ptr<Session>> OpenSessionList() const;
    void AdvanceLocked(int64_t now, std::map<Session*, std::pair<std::string, std::string>>* pushes);

    // One short handler per command.
    void OnLogin(Session&, const Frame&, uint32_t window);
    void OnKeepAlive(Session&, const Frame&, uint32_t window);
    void OnUpgradeList(Session&, const Frame&, uint32_t window);
    bool ServedFile(const std::string& name, std::string& contents) const;   // under lock_
    void OnFileChunk(Session&, const Frame&, uint32_t window);
    void OnCodeList(Session&, const Frame&, uint32_t window);
    void OnLastMarket(Session&, const Frame&, uint32_t window);
    void OnMasterCodes(Session&, const Frame&, uint32_t window);
    void OnFinanceBase(Session&, const Frame&, uint32_t window);
    void OnSeeds(Session&, const Frame&, uint32_t window);
    void OnDividends(Session&, const Frame&, uint32_t window);
    void OnComponents(Session&, const Frame&, uint32_t window);
    void OnTickSubscribe(Session&, const Frame&, uint32_t window);
    void OnMinuteSubscribe(Session&, const Frame&, uint32_t window);
    void OnListPage(Session&, const Frame&, uint32_t window);
    void OnMinuteData(Session&, const Frame&, uint32_t window);
    void OnPrev100(Session&, const Frame&, uint32_t window);
    void OnBreadth(Session&, const Frame&, uint32_t window);
    void OnDailyHistory(Session&, const Frame&, uint32_t window);
    void OnPeriodMinutes(Session&, const Frame&, uint32_t window);
    void OnMarketSerial(Session&, const Frame&, uint32_t window);
    void OnMinuteSerial(Session&, const Frame&, uint32_t window);
    void OnVerifyCodeRequest(Session&, const Frame&, uint32_t window);
    void OnAccountSubmit(Session&, const Frame&, uint32_t window);
    void OnPasswordReset(Session&, const Frame&, uint32_t window);
    void SendChunks(Session& session, uint32_t command, const std::vector<std::string>& chunks, uint32_t window);
    void Subscribe(Session& session, uint32_t command, const std::vector<tagSubscribeItem>& items,
                   std::set<uint32_t>& positions, std::set<std::string>& keys,
                   const std::function<std::string(uint32_t)>& item);
    void ChunkedAnswer(Session& session, const Frame& frame, const std::string& records, size_t recordSize,
                       uint32_t window);
    std::string LoginReplyFor(const std::string& request);

    PayloadProvider* provider_;
    const Universe* universe_;
    quor::unique_socket listener_;
    uint16_t port_ = 0;
    std::atomic<bool> echo_{false};
    std::atomic<bool> keepFrames_{true};
    std::thread acceptThread_, clockThread_;
    std::atomic<bool> stopping_{false};
    HANDLE clockStop_ = nullptr;

    mutable std::mutex lock_;            // sessions, frames, scripting, accounts
    // Held across advancing the market and sending what it owes (subscription answers and pushes),
    // outside lock_: an update is computed from what was sent last, so a push must never overtake
    // the snapshot it builds on.
    mutable std::mutex publishLock_;
    std::atomic<std::chrono::steady_clock::rep> lastPushSent_{0};
    mutable std::condition_variable changed_;
    std::shared_ptr<Clock> clock_;
    ManualClock* manual_ = nullptr;
    std::unique_ptr<MarketModel> market_;   // guarded by publishLock_
    std::vector<std::shared_ptr<Session>> sessions_;
    std::vector<Frame> received_;
    int accepted_ = 0;
    uint32_t loginStatus_ = 0;
    std::string loginReply_;
    bool listening_ = false;
    uint32_t strayCommand_ = 0;
    int strayFrames_ = 0;
    bool refuse_ = false, hangUpOnLogin_ = false, withhold_ = false, drip_ = false, compress_ = true;
    uint32_t replyWindow_ = 0;
    int dailyPartBars_ = 500;
    size_t chunkRecords_ = 1u << 30, serialChunkBytes_ = 256 * 1024, fileChunkBytes_ = 65536;
    std::set<uint32_t> failed_;
    std::map<uint32_t, Malformed> malformed_;
    std::set<int> incrementalLists_;
    uint32_t programVersion_ = kProgramVersion, updaterVersion_ = kUpdaterVersion;
    std::vector<UpgradeFile> upgradeFiles_;
    std::map<std::string, Account> accounts_;
    std::map<std::string, std::string> codes_;   // phone -> last verification code
    uint32_t codeCounter_ = 0;
};

}  // namespace quotesim
