/*
 * Serves the quote protocol on a loopback TCP port. An accept thread takes connections, a reader
 * thread per connection parses frames and answers them through a table of handlers, and an
 * optional clock thread moves the market on and pushes changes to subscribers. publishLock_ guards
 * the market and the subscriptions, lock_ the session list, received frames, accounts and test
 * settings; where both are needed, publishLock_ is taken first. Sending takes lock_ briefly to
 * read settings, so nothing may send while holding it. Handlers pass their replies through Answer,
 * where a test can have them spoiled, and changed_ wakes tests that wait for frames or
 * connections.
 */
#include "quotesim.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "codec_payloads.h"
#include "quorcommands.h"
#include "upgrade_signing.h"

namespace quotesim {

namespace {

// One recv may bring only part of what was asked, so it loops until n bytes are in. A closed
// connection, an error or a shutdown gives false, and the bytes read so far are of no use to the
// caller.
bool RecvAll(SOCKET s, char* out, size_t n) {
    while (n > 0) {
        int r = ::recv(s, out, (int)std::min<size_t>(n, 1 << 20), 0);
        if (r <= 0) return false;
        out += r;
        n -= (size_t)r;
    }
    return true;
}

}  // namespace

std::string BuildFrame(uint32_t command, const std::string& payload, uint32_t window, bool compress) {
    // The length is the size before compression, and packed 0 marks a plain body. ReadLoop reads
    // incoming frames by the same rule.
    tagFrameHeader header = {command, (uint32_t)payload.size(), 0, window};
    std::string body = payload;
    if (compress) {
        uLongf packedLength = compressBound((uLong)payload.size());
        std::string packed(packedLength, '\0');
        // If compression fails, packed stays 0 and the body stays plain, so the frame is still
        // valid.
        if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedLength,
                      reinterpret_cast<const Bytef*>(payload.data()), (uLong)payload.size(), 9) == Z_OK) {
            packed.resize(packedLength);
            header.packed = (uint32_t)packedLength;
            body = std::move(packed);
        }
    }
    std::string frame(reinterpret_cast<const char*>(&header), sizeof header);
    return frame + body;
}

// Shared by the session list, the connection's reader thread and whoever is sending to it, so the
// socket object lives until the last of them lets go. An ended session stays in the list, with
// `open` false, until Stop.
struct Server::Session {
    int id = 0;
    quor::unique_socket socket;
    // Held for a whole SendBytes call, because the reader's answers and the clock thread's pushes
    // go out on the same socket.
    std::mutex sendLock;
    std::thread reader;
    // Cleared by the reader when its loop ends. It is atomic because senders and counters read it
    // from other threads.
    std::atomic<bool> open{true};
    // Guarded by the server's publishLock_: what this terminal subscribed (instrument positions,
    // and the keys as sent, known to the universe or not).
    std::set<uint32_t> ticks, minutes;
    std::set<std::string> tickKeys, minuteKeys;
};


// Also called by AcceptLoop to reopen the same port after a refusal. On failure the listener is
// left empty, which the loop takes as a reason to try again.
bool Server::Listen(uint16_t port) {
    listener_.reset(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!listener_) return false;
    if (port != 0) {
        // Reopening our own port after a refusal, while old connections linger. Never for a
        // fresh ephemeral port: there address reuse lets two servers share one port (Wine
        // turns it into SO_REUSEPORT), and a client would reach the other process's server.
        BOOL on = TRUE;
        ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    }
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);   // loopback only, never another interface
    at.sin_port = htons(port);
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener_.get(), 16) != 0) {
        listener_.reset();
        return false;
    }
    // With port 0 the system picks the port, so the real number is read back. It is kept for
    // callers and for a later reopening.
    int size = sizeof at;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    return true;
}

// Listens before the thread starts, so a port that cannot be bound is reported to the caller and
// the port number is known on return.
bool Server::Start(uint16_t port) {
    if (!Listen(port)) return false;
    stopping_ = false;
    listening_ = true;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

// The order matters: first the clock thread, so that its pushes end, then the accept thread, so
// that no session is added, and only then the connections. The joinable checks let the destructor
// call it again after an explicit Stop.
void Server::Stop() {
    stopping_ = true;
    if (clockStop_) ::SetEvent(clockStop_);
    if (clockThread_.joinable()) clockThread_.join();
    if (acceptThread_.joinable()) acceptThread_.join();
    listener_.reset();
    DropConnections();
    std::vector<std::shared_ptr<Session>> sessions;
    {
        // The list is taken out under the lock, but the readers are joined without it. Each reader
        // needs lock_ to mark its session closed, so joining under it would deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        sessions.swap(sessions_);
    }
    for (auto& session : sessions)
        if (session->reader.joinable()) session->reader.join();
}

// Only this thread touches the listener while it runs. The other threads set refuse_ or stopping_,
// and the loop notices within about 20 ms because none of its waits is longer.
void Server::AcceptLoop() {
    while (!stopping_) {
        bool refuse;
        {
            std::lock_guard<std::mutex> guard(lock_);
            refuse = refuse_;
        }
        // Refusing closes the listener, so connection attempts are turned away by the system.
        if (refuse && listener_) listener_.reset();
        if (!refuse && !listener_ && !Listen(port_)) {
            ::Sleep(20);
            continue;
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Reports the listener's real state, which SetRefuseConnections waits for.
            if (listening_ != (bool)listener_) {
                listening_ = (bool)listener_;
                changed_.notify_all();
            }
        }
        if (!listener_) {
            std::unique_lock<std::mutex> guard(lock_);
            // Nothing to accept while refusing. The wait ends early when connections are allowed
            // again, since the setter notifies.
            changed_.wait_for(guard, std::chrono::milliseconds(20), [this] { return !refuse_ || stopping_; });
            continue;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_.get(), &set);
        timeval tv = {0, 20000};
        // The 20 ms timeout brings the loop back to the stop and refuse checks when nobody
        // connects.
        if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
        SOCKET s = ::accept(listener_.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        auto session = std::make_shared<Session>();
        session->socket.reset(s);
        BOOL on = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        DWORD sendTimeout = 10000;   // a client that stopped reading cannot hold a sender forever
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout), sizeof sendTimeout);
        // The id, the list entry and the thread become visible together. Sessions are appended in
        // order of acceptance, which SendRaw relies on to find the newest one.
        std::lock_guard<std::mutex> guard(lock_);
        session->id = ++accepted_;
        sessions_.push_back(session);
        session->reader = std::thread([this, session] { ReadLoop(session); });
        changed_.notify_all();
    }
}

// Takes the session by value, so it stays alive for as long as this thread runs. The loop ends on
// a closed connection, an oversized length or a body that does not unpack to the announced size.
void Server::ReadLoop(std::shared_ptr<Session> session) {
    const SOCKET s = session->socket.get();
    for (;;) {
        Frame frame;
        frame.session = session->id;
        if (!RecvAll(s, reinterpret_cast<char*>(&frame.header), sizeof frame.header)) break;
        const tagFrameHeader& h = frame.header;
        // Checked before the buffers below are sized from these two fields.
        if (h.length > kMaxFrameBytes || h.packed > kMaxFrameBytes) break;   // hostile client
        frame.payload.assign(h.length, '\0');
        if (h.packed) {
            std::string packed(h.packed, '\0');
            if (!RecvAll(s, &packed[0], packed.size())) break;
            // Goes in as the room available and comes back as the bytes written. Anything other
            // than the header's length ends the connection.
            uLongf length = h.length;
            // Gives uncompress a valid target when the announced length is 0.
            static Bytef scratch;
            if (uncompress(h.length ? reinterpret_cast<Bytef*>(&frame.payload[0]) : &scratch, &length,
                           reinterpret_cast<const Bytef*>(packed.data()), h.packed) != Z_OK ||
                length != h.length)
                break;
        } else if (h.length && !RecvAll(s, &frame.payload[0], h.length)) {
            break;
        }
        if (echo_)
            printf("frame session=%d command=0x%x length=%u packed=%u window=0x%x\n", frame.session,
                   h.command, h.length, h.packed, h.window), fflush(stdout);
        {
            // Recorded before the frame is handled, so a test can see a request even when its
            // reply is withheld. A wait that succeeds therefore does not mean the answer has gone
            // out.
            std::lock_guard<std::mutex> guard(lock_);
            if (keepFrames_) received_.push_back(frame);
            changed_.notify_all();
        }
        // Runs on this thread without lock_, so the requests of one connection are handled one
        // after another, in the order they came.
        Handle(*session, frame);
    }
    {
        // Changed under the lock so that a thread in WaitForOpenSessions cannot miss it between
        // its check and its sleep. The shutdown after it ends the connection for the peer too when
        // the loop stopped over a bad frame.
        std::lock_guard<std::mutex> guard(lock_);
        session->open = false;
        changed_.notify_all();
    }
    ::shutdown(s, SD_BOTH);
}


namespace {

// Writes a value in the machine's own byte order. A field that would reach past the end is dropped
// silently, so a short scripted reply is not overrun.
template <class T>
void Put(std::string& out, size_t at, T value) {
    if (at + sizeof value <= out.size()) memcpy(&out[at], &value, sizeof value);
}

// Where each answer keeps the count that a spoiled answer inflates.
size_t CountOffset(uint32_t command) {
    // Byte offsets into the payloads, which have to follow the reply layouts. The file chunk's
    // count, for example, is the field OnFileChunk writes at 141. If a layout changes, change its
    // entry here too.
    switch (command) {
    case cmd_codelist: return 10;
    case cmd_marketall: return 9;
    case cmd_marketsubscribe: case cmd_minutesubscribe: return 0;
    case cmd_publishmarket: case cmd_publishminute: return 0;
    case cmd_listsort: return 3;
    case cmd_minutedata: case cmd_period_minutedata: return 30;
    case cmd_marketprev100: return 17;
    case cmd_historydata: case cmd_historydata_nohwnd: return 28;
    case cmd_marketserial: return 718;
    case cmd_mastercode: return 8;
    case cmd_financebase: case cmd_stockseed: case cmd_stockdividend: case cmd_componentmember: return 5;
    case cmd_upgradeinfo: return 0;
    case cmd_filedown: return 141;
    default: return 0;
    }
}

}  // namespace

// Winsock is started here and released in the destructor. The server begins with a manual clock at
// the opening auction, so market time stands still until a test moves it or sets another clock.
Server::Server(PayloadProvider* provider, uint32_t seed)
    : provider_(provider), universe_(&SharedUniverse(seed)) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    // After the password come the status a correct login returns and the level the reply reports.
    // Status 0 means the login succeeds.
    accounts_[kVisitorUser] = Account{kVisitorPassword, 0, 0};
    accounts_[kTestUser] = Account{kTestPassword, 0, 2};
    accounts_["13800000002"] = Account{"corvane2", 0, 1};
    accounts_["13800000006"] = Account{"disabled6", 6, 0};    // a disabled account
    accounts_["13800000007"] = Account{"noright7", 7, 0};     // an account without permission
    auto clock = std::make_shared<ManualClock>(OpeningAuction(kDefaultTradeDate));
    // A plain pointer into the object that clock_ owns, so both have to be replaced together, as
    // SetClock does.
    manual_ = clock.get();
    clock_ = clock;
    market_ = std::make_unique<MarketModel>(*universe_, clock_->Now());
}

// Stop joins the clock thread first, because that thread waits on the event closed here.
Server::~Server() {
    Stop();
    if (clockStop_) ::CloseHandle(clockStop_);
    ::WSACleanup();
}

// Builds a fresh market at the new clock's time, so version bumps asked for earlier are gone while
// subscriptions stay. With a clock that is not a ManualClock, manual_ becomes null and PublishStep
// only publishes.
void Server::SetClock(std::shared_ptr<Clock> clock) {
    std::lock_guard<std::mutex> publishing(publishLock_);
    manual_ = dynamic_cast<ManualClock*>(clock.get());
    clock_ = std::move(clock);
    market_ = std::make_unique<MarketModel>(*universe_, clock_->Now());
}

// The callback runs with publishLock_ held. It must not call Publish, ChangeMarketVersion, the
// subscription getters or anything else that takes that lock, or it deadlocks.
void Server::WithMarket(const std::function<void(const MarketModel&)>& f) const {
    std::lock_guard<std::mutex> publishing(publishLock_);
    f(*market_);
}

const std::map<uint32_t, Server::Handler>& Server::Handlers() {
    static const std::map<uint32_t, Handler> table = {
        {cmd_userlogon, &Server::OnLogin},
        {cmd_activeping, &Server::OnKeepAlive},
        {cmd_upgradeinfo, &Server::OnUpgradeList},
        {cmd_filedown, &Server::OnFileChunk},
        {cmd_codelist, &Server::OnCodeList},
        {cmd_marketall, &Server::OnLastMarket},
        {cmd_mastercode, &Server::OnMasterCodes},
        {cmd_financebase, &Server::OnFinanceBase},
        {cmd_stockseed, &Server::OnSeeds},
        {cmd_stockdividend, &Server::OnDividends},
        {cmd_componentmember, &Server::OnComponents},
        {cmd_marketsubscribe, &Server::OnTickSubscribe},
        {cmd_minutesubscribe, &Server::OnMinuteSubscribe},
        {cmd_listsort, &Server::OnListPage},
        {cmd_minutedata, &Server::OnMinuteData},
        {cmd_marketprev100, &Server::OnPrev100},
        {cmd_marketbreadth, &Server::OnBreadth},
        {cmd_historydata, &Server::OnDailyHistory},
        {cmd_historydata_nohwnd, &Server::OnDailyHistory},
        {cmd_period_minutedata, &Server::OnPeriodMinutes},
        {cmd_marketserial, &Server::OnMarketSerial},
        {cmd_minuteserial, &Server::OnMinuteSerial},
        {cmd_verifycode_request, &Server::OnVerifyCodeRequest},
        {cmd_accountsubmit, &Server::OnAccountSubmit},
        {cmd_verifycode_check, &Server::OnPasswordReset},
    };
    return table;
}

// Settings come first: a withheld or failed command gets no reply at all, and a nonzero
// replyWindow_ replaces the window the client sent. Next the test's provider may answer, and last
// the handler table.
void Server::Handle(Session& session, const Frame& frame) {
    uint32_t window;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (withhold_ || failed_.count(frame.header.command)) return;
        window = replyWindow_ ? replyWindow_ : frame.header.window;
    }
    std::string reply;
    // Sent with SendFrame and not Answer, so SetMalformed has no effect on what a provider
    // supplies.
    if (provider_ && provider_->Reply(frame.header.command, frame.payload, &reply)) {
        SendFrame(session, frame.header.command, reply, window);
        return;
    }
    // A command without a table entry is ignored and the connection stays open.
    auto handler = Handlers().find(frame.header.command);
    if (handler != Handlers().end()) (this->*handler->second)(session, frame, window);
}

// Takes the payload by value because it may be spoiled before sending. False means that nothing
// more should follow on this connection, and SendChunks stops on it.
bool Server::Answer(Session& session, uint32_t command, std::string payload, uint32_t window) {
    Malformed how = Malformed::kNone;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = malformed_.find(command);
        if (it != malformed_.end()) how = it->second;
    }
    switch (how) {
    // The header is built afterwards from the shortened payload, so the frame itself is complete
    // and only its content ends too early.
    case Malformed::kTruncated: payload.resize(payload.size() / 2); break;
    case Malformed::kInflatedCount: Put(payload, CountOffset(command), (uint32_t)0x7FFFFFFF); break;
    case Malformed::kForeignWindow: window = kForeignWindow; break;
    case Malformed::kHangUp: {
        // The header announces the full length, but only half of the frame follows before the
        // connection ends. The client is left waiting in the middle of a frame.
        const std::string frame = BuildFrame(command, payload, window, false);
        SendBytes(session, frame.substr(0, frame.size() / 2));
        ::shutdown(session.socket.get(), SD_BOTH);
        return false;
    }
    case Malformed::kNone: break;
    }
    return SendFrame(session, command, payload, window);
}

void Server::SendChunks(Session& session, uint32_t command, const std::vector<std::string>& chunks, uint32_t window) {
    for (const std::string& chunk : chunks)
        if (!Answer(session, command, chunk, window)) return;
}

// ---- session ---------------------------------------------------------------------------------------

std::string Server::LoginReplyFor(const std::string& request) {
    // Called with publishLock_ held, since it reads the market, and takes lock_ itself for the
    // accounts and settings.
    const std::string user = ReadText(request, 0, 16), password = ReadText(request, 16, 80);
    std::lock_guard<std::mutex> guard(lock_);
    // A scripted reply goes out as given, except that its first four bytes are replaced by the
    // scripted status.
    if (!loginReply_.empty()) {
        std::string reply = loginReply_;
        Put(reply, 0, loginStatus_);
        return reply;
    }
    std::string reply(kLoginReplySize, '\0');
    uint32_t status = loginStatus_;
    int level = 0;
    auto account = accounts_.find(user);
    // A nonzero scripted status wins over each of these results. Otherwise the first failing check
    // decides: block size, account, password, then the account's own status. The level stays 0
    // unless the password matched.
    if (request.size() != kLoginRequestSize) status = status ? status : 0xFF;   // not a login block
    else if (account == accounts_.end()) status = status ? status : 1;
    else if (account->second.password != password) status = status ? status : 3;
    else status = status ? status : account->second.status, level = account->second.level;
    Put(reply, 0, status);
    Put(reply, 4, programVersion_);
    const int32_t seconds = TenthsOfDay(market_->now()) / 10;
    // Two tables of 30 u32 values, versions at 8 to 127 and times at 128 to 247. The time is at
    // least 1 for a market that has a version, so at midnight it still differs from the 0 of a
    // market without one.
    for (int m = 0; m < 30; ++m) {
        Put(reply, 8 + 4 * (size_t)m, (uint32_t)market_->MarketVersion(m));
        Put(reply, 128 + 4 * (size_t)m, (uint32_t)(market_->MarketVersion(m) ? std::max(seconds, 1) : 0));
    }
    memcpy(&reply[248], "4008-000-000", 12);
    char text[40];
    snprintf(text, sizeof text, "level:%d", level);
    memcpy(&reply[308], text, strlen(text));
    Put(reply, 521, updaterVersion_);
    Put(reply, 525, kDataVersion);
    return reply;
}

// A test can make it hang up without a word, or send unrelated frames first to see whether the
// client still finds its login reply.
void Server::OnLogin(Session& session, const Frame& frame, uint32_t window) {
    bool hangUp;
    uint32_t strayCommand;
    int strayFrames;
    {
        std::lock_guard<std::mutex> guard(lock_);
        hangUp = hangUpOnLogin_;
        strayCommand = strayCommand_;
        strayFrames = strayFrames_;
    }
    if (hangUp) {
        ::shutdown(session.socket.get(), SD_BOTH);
        return;
    }
    // Each stray frame carries eight bytes of its own number, the first all 1, the second all 2,
    // and uses window 0.
    for (int i = 0; i < strayFrames; ++i)
        if (!SendFrame(session, strayCommand, std::string(8, (char)(i + 1)), 0)) return;
    std::string reply;
    {
        // Held only while the reply is built. Sending happens after it is released, so a slow
        // client does not hold up the market here.
        std::lock_guard<std::mutex> publishing(publishLock_);
        reply = LoginReplyFor(frame.payload);
    }
    Answer(session, cmd_userlogon, reply, window);
}

void Server::OnKeepAlive(Session& session, const Frame&, uint32_t window) {
    std::string reply(kActivePingReplySize, '\0');
    {
        std::lock_guard<std::mutex> publishing(publishLock_);
        // Second, after publishLock_, as everywhere in this class. Taking the two in the other
        // order could deadlock with a running Publish.
        std::lock_guard<std::mutex> guard(lock_);
        Put(reply, 0, programVersion_);
        const int64_t now = market_->now();
        const int32_t seconds = TenthsOfDay(now) / 10;
        // The same two tables as in the login reply, four bytes earlier: versions from 4, times
        // from 124.
        for (int m = 0; m < 30; ++m) {
            Put(reply, 4 + 4 * (size_t)m, (uint32_t)market_->MarketVersion(m));
            Put(reply, 124 + 4 * (size_t)m, (uint32_t)(market_->MarketVersion(m) ? std::max(seconds, 1) : 0));
        }
        // The market's time counts tenths of a second in UTC+8, so eight hours come off.
        Put(reply, 256, (uint32_t)(now / 10 - 8 * 3600));   // seconds since 1970 UTC
    }
    Answer(session, cmd_activeping, reply, window);
}

void Server::OnUpgradeList(Session& session, const Frame&, uint32_t window) {
    std::string text;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (size_t i = 0; i < upgradeFiles_.size(); ++i) {
            char entry[256];
            // One entry per file, each closed by a semicolon. An entry longer than the buffer is
            // cut at 255 bytes, not written past it.
            snprintf(entry, sizeof entry, "file%zu,%s,%u,%s;", i, "更新文件", programVersion_,
                     upgradeFiles_[i].name.c_str());
            text += entry;
        }
    }
    std::string reply(4, '\0');
    // The byte length of the text comes first, so an empty offer is answered with a bare 0.
    Put(reply, 0, (uint32_t)text.size());
    Answer(session, cmd_upgradeinfo, reply + text, window);
}

// Reads the offered files, so the caller must hold lock_. False means there is nothing to serve
// under that name, and OnFileChunk turns it into an error reply.
bool Server::ServedFile(const std::string& name, std::string& contents) const {
    static const char kSuffix[] = ".sig";
    const size_t suffix = sizeof kSuffix - 1;
    // The name has to be longer than the suffix, so a bare \".sig\" is looked up as an ordinary
    // file.
    const bool isSignature = name.size() > suffix && name.compare(name.size() - suffix, suffix, kSuffix) == 0;
    const std::string file = isSignature ? name.substr(0, name.size() - suffix) : name;
    UpgradeFile offered;
    bool found = false;
    for (const UpgradeFile& f : upgradeFiles_)
        if (f.name == file) offered = f, found = true;
    // An offered file of this name takes precedence. Without one, the updater is served only while
    // a test announces a version other than kUpdaterVersion.
    if (!found && file == "quorAutoUpdate.exe" && updaterVersion_ != kUpdaterVersion)
        offered = {file, "quorAutoUpdate stand-in"}, found = true;
    if (!found) return false;
    if (!isSignature) {
        contents = offered.contents;
        // Flips one bit in the middle byte. The signature below is still made over the untouched
        // contents, so checking it against this file fails.
        if (offered.signature == UpgradeSignature::kTampered && !contents.empty()) contents[contents.size() / 2] ^= 0x01;
        return true;
    }
    if (offered.signature == UpgradeSignature::kMissing) return false;
    contents = SignUpgradeFile(offered.contents, offered.signature == UpgradeSignature::kOtherKey ? UpgradeSigner::kOtherKey
                                                                                                 : UpgradeSigner::kTestKey);
    return !contents.empty();
}

// The contents are copied under lock_ and sent without it, so an offer changed during the download
// does not mix into the chunks.
void Server::OnFileChunk(Session& session, const Frame& frame, uint32_t window) {
    const std::string name = ReadText(frame.payload, 0, 128);
    std::string contents;
    size_t chunk;
    bool found = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // At least one byte per chunk, otherwise the loop below would never advance.
        chunk = std::max<size_t>(1, fileChunkBytes_);
        found = ServedFile(name, contents);
    }
    size_t at = 0;
    // The body runs once even for an empty or missing file, so the client gets an answer in each
    // case.
    do {
        const size_t n = std::min(chunk, contents.size() - at);
        std::string reply(145, '\0');
        Put(reply, 0, (uint32_t)(found ? 0 : 8));   // 8: the file cannot be read
        // Echoes the requested name in the reply, at most the 128 bytes its field holds.
        memcpy(&reply[4], frame.payload.data(), std::min<size_t>(128, frame.payload.size()));
        Put(reply, 132, (uint32_t)contents.size());
        Put(reply, 136, (uint32_t)at);
        // Set while more chunks follow. A file of 2500 bytes in chunks of 1000 goes out as 1000,
        // 1000 and 500 with flags 1, 1 and 0.
        reply[140] = found && at + n < contents.size() ? 1 : 0;
        Put(reply, 141, (uint32_t)n);
        reply += contents.substr(at, n);
        at += n;
        if (!Answer(session, cmd_filedown, reply, window) || !found) return;
    } while (at < contents.size());
}

// ---- start-up downloads ----------------------------------------------------------------------------

void Server::OnCodeList(Session& session, const Frame& frame, uint32_t window) {
    // The first byte names the market, so a request without one is dropped unanswered.
    if (frame.payload.empty()) return;
    const int market = (uint8_t)frame.payload[0];
    bool incremental;
    {
        std::lock_guard<std::mutex> guard(lock_);
        incremental = incrementalLists_.count(market) != 0;
    }
    std::string reply;
    {
        std::lock_guard<std::mutex> publishing(publishLock_);
        reply = CodeListReply(*market_, market, (int32_t)ReadU32(frame.payload, 1), incremental);
    }
    // An empty reply from the builder means there is nothing to send.
    if (!reply.empty()) Answer(session, cmd_codelist, reply, window);
}

void Server::OnLastMarket(Session& session, const Frame& frame, uint32_t window) {
    if (frame.payload.empty()) return;
    std::string reply;
    {
        std::lock_guard<std::mutex> publishing(publishLock_);
        reply = LastMarketReply(*market_, (uint8_t)frame.payload[0], ReadU32(frame.payload, 1), ReadU32(frame.payload, 5));
    }
    Answer(session, cmd_marketall, reply, window);
}

void Server::OnMasterCodes(Session& session, const Frame& frame, uint32_t window) {
    // Reads the universe without publishLock_: SetClock replaces the market, but not the universe.
    Answer(session, cmd_mastercode,
           MasterCodesReply(*universe_, ReadU32(frame.payload, 0), ReadU32(frame.payload, 4), universe_->seed()), window);
}

void Server::OnFinanceBase(Session& session, const Frame& frame, uint32_t window) {
    Answer(session, cmd_financebase, FinanceBaseReply(*universe_, ReadU32(frame.payload, 0), universe_->seed()), window);
}

// Cuts one table of fixed-size records into several frames under the request's own command. The
// record size given by the callers has to match what the record builders write, or records would
// be split in the wrong places.
void Server::ChunkedAnswer(Session& session, const Frame& frame, const std::string& records, size_t recordSize,
                           uint32_t window) {
    size_t per;
    {
        std::lock_guard<std::mutex> guard(lock_);
        per = chunkRecords_;
    }
    SendChunks(session, frame.header.command,
               Chunks(records, recordSize, per, ReadU32(frame.payload, 0), universe_->seed()), window);
}

void Server::OnSeeds(Session& session, const Frame& frame, uint32_t window) {
    ChunkedAnswer(session, frame, SeedRecords(*universe_), 39, window);
}

void Server::OnDividends(Session& session, const Frame& frame, uint32_t window) {
    ChunkedAnswer(session, frame, DividendRecords(*universe_), 55, window);
}

void Server::OnComponents(Session& session, const Frame& frame, uint32_t window) {
    ChunkedAnswer(session, frame, ComponentRecords(*universe_), 42, window);
}

// ---- subscriptions ---------------------------------------------------------------------------------

// Applies a subscription batch to one of the connection's sets and answers with the current
// state of every instrument it added (`item` packs one), all under the publish lock.
void Server::Subscribe(Session& session, uint32_t command, const std::vector<tagSubscribeItem>& items,
                       std::set<uint32_t>& positions, std::set<std::string>& keys,
                       const std::function<std::string(uint32_t)>& item) {
    // Held until the answer is sent. Otherwise a push with newer values could reach the terminal
    // before the starting state it builds on.
    std::lock_guard<std::mutex> publishing(publishLock_);
    std::string packed;
    uint32_t count = 0;
    for (const tagSubscribeItem& s : items) {
        // One byte longer than the field, so the code is terminated even when it fills the field
        // completely.
        char code[sizeof s.code + 1] = {};
        memcpy(code, s.code, sizeof s.code);
        if (!code[0]) continue;   // market-wide items and blanked ones
        const std::string key = InstrumentKey(s.market, code);
        const int at = universe_->Find(s.market, code);
        if (s.action == kSubscribeActionRemove) {
            keys.erase(key);
            if (at >= 0) positions.erase((uint32_t)at);
        } else if (s.action == kSubscribeActionAdd) {
            // Kept even for a code the universe does not know, so that TickSubscriptions and
            // MinuteSubscriptions report what the terminal really asked for.
            keys.insert(key);
            if (at < 0) continue;   // in no code list: the terminal could not place it
            // Adding an instrument twice leaves the set as it is, but the terminal still gets its
            // current state again.
            positions.insert((uint32_t)at);
            packed += item((uint32_t)at);
            ++count;
        }
    }
    // A batch of removals or unknown codes gets no answer.
    if (count) Answer(session, command, SubscriptionAnswer(count, packed), 0);
}

void Server::OnTickSubscribe(Session& session, const Frame& frame, uint32_t) {
    Subscribe(session, cmd_marketsubscribe, ReadSubscribeItems(frame.payload, 0, 4), session.ticks, session.tickKeys,
              [this](uint32_t i) { return FullSnapshotItem(*market_, i); });
}

void Server::OnMinuteSubscribe(Session& session, const Frame& frame, uint32_t) {
    // u8 0, i32 n, then n items; the last item's final byte is not sent
    Subscribe(session, cmd_minutesubscribe, ReadSubscribeItems(frame.payload, 1, 5), session.minutes,
              session.minuteKeys, [this](uint32_t i) {
                  // Runs inside Subscribe with publishLock_ held, so the minute and its slot
                  // belong to the same tick.
                  const DaySimulator& day = market_->Day(i);
                  return MinuteItem(universe_->at(i), day.minute(), day.minuteSlot());
              });
}

// ---- lists, charts, quote panel --------------------------------------------------------------------

#define QUOTESIM_MARKET_ANSWER(Name, command, Build)                                   \
    void Server::Name(Session& session, const Frame& frame, uint32_t window) {        \
        std::string reply;                                                            \
        {                                                                             \
            std::lock_guard<std::mutex> publishing(publishLock_);                     \
            reply = Build(*market_, frame.payload);                                   \
        }                                                                             \
        Answer(session, command, reply, window);                                      \
    }
// Each of these builds its reply under publishLock_ and sends it after releasing the lock, so a
// push may go out ahead of the answer. Where that order matters, hold the lock through the
// sending, as OnMarketSerial does.
QUOTESIM_MARKET_ANSWER(OnListPage, cmd_listsort, ListPageReply)
QUOTESIM_MARKET_ANSWER(OnMinuteData, cmd_minutedata, MinuteDataReply)
QUOTESIM_MARKET_ANSWER(OnPrev100, cmd_marketprev100, Prev100Reply)
QUOTESIM_MARKET_ANSWER(OnBreadth, cmd_marketbreadth, BreadthReply)
QUOTESIM_MARKET_ANSWER(OnMinuteSerial, cmd_minuteserial, MinuteSerialReply)
#undef QUOTESIM_MARKET_ANSWER

void Server::OnDailyHistory(Session& session, const Frame& frame, uint32_t window) {
    // Read in a block of its own: taking publishLock_ while still holding lock_ would reverse the
    // lock order.
    int part;
    {
        std::lock_guard<std::mutex> guard(lock_);
        part = dailyPartBars_;
    }
    // A test's provider may pack the bars itself.
    DailyPacker packer;
    // Without a provider the packer stays empty. The provider knows instruments by position, so
    // the lambda looks the position up again from market and code.
    if (provider_)
        packer = [this](const Instrument& in, const std::vector<tagHistoryData>& bars) {
            return provider_->DailyBars((size_t)universe_->Find(in.market, in.code), bars);
        };
    std::vector<std::string> replies;
    {
        std::lock_guard<std::mutex> publishing(publishLock_);
        replies = DailyHistoryReplies(*market_, frame.payload, part, frame.header.command == cmd_historydata, packer);
    }
    SendChunks(session, frame.header.command, replies, window);
}

void Server::OnPeriodMinutes(Session& session, const Frame& frame, uint32_t window) {
    std::vector<std::string> replies;
    {
        std::lock_guard<std::mutex> publishing(publishLock_);
        replies = PeriodMinuteReplies(*market_, frame.payload);
    }
    SendChunks(session, cmd_period_minutedata, replies, window);
}

void Server::OnMarketSerial(Session& session, const Frame& frame, uint32_t) {
    size_t bytes;
    {
        std::lock_guard<std::mutex> guard(lock_);
        bytes = serialChunkBytes_;
    }
    std::lock_guard<std::mutex> publishing(publishLock_);   // no push may overtake the answer
    // Publish and the other market answers wait until the last chunk is out. The send timeout set
    // in AcceptLoop bounds each send if the terminal stops reading.
    SendChunks(session, cmd_marketserial, MarketSerialReplies(*market_, frame.payload, bytes), 0);
}

// ---- account service -------------------------------------------------------------------------------

void Server::OnVerifyCodeRequest(Session& session, const Frame& frame, uint32_t window) {
    const std::string phone = ReadText(frame.payload, 0, 16);
    std::string reply(kLoginReplySize, '\0');
    // One to 13 digits and nothing else.
    const bool valid = !phone.empty() && phone.size() < 14 &&
                       phone.find_first_not_of("0123456789") == std::string::npos;
    if (valid) {
        char code[8];
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Made from the seed and a counter, so the same sequence of requests gives the same
            // codes in each run. The padding keeps six digits, 42 becoming 000042, which the fixed
            // copy of six bytes below needs.
            snprintf(code, sizeof code, "%06u", (unsigned)(Mix(universe_->seed(), ++codeCounter_) % 1000000));
            // A new request replaces the phone's earlier code.
            codes_[phone] = code;
        }
        memcpy(&reply[17], code, 6);
        // No phone exists here: whoever runs the terminal reads the code from the console.
        printf("verification code for %s: %s\n", phone.c_str(), code);
        fflush(stdout);
    } else {
        reply[0] = 1;
    }
    Answer(session, cmd_verifycode_request, reply, window);
}

// Status 1 means an empty phone or password, 2 a name already taken and 0 success. A new account
// is stored with login status 0 and level 1, so it can log in at once.
void Server::OnAccountSubmit(Session& session, const Frame& frame, uint32_t window) {
    const std::string phone = ReadText(frame.payload, 0, 16), password = ReadText(frame.payload, 16, 80);
    uint32_t status = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (phone.empty() || password.empty()) status = 1;
        else if (accounts_.count(phone)) status = 2;   // the account exists already
        else accounts_[phone] = Account{password, 0, 1};
    }
    std::string reply(313, '\0');
    Put(reply, 0, status);
    Answer(session, cmd_accountsubmit, reply, window);
}

void Server::OnPasswordReset(Session& session, const Frame& frame, uint32_t window) {
    const std::string phone = ReadText(frame.payload, 0, 16), password = ReadText(frame.payload, 48, 33);
    uint32_t status = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto account = accounts_.find(phone);
        // An unknown account is reported ahead of an empty password, which gives 3. The visitor
        // account counts as unknown here, so its password stays as it was set up.
        if (account == accounts_.end() || phone == kVisitorUser) status = 1;   // no such account
        else if (password.empty()) status = 3;
        else account->second.password = password;
    }
    std::string reply(4, '\0');
    Put(reply, 0, status);
    Answer(session, cmd_verifycode_check, reply, window);
}

std::string Server::VerificationCode(const std::string& phone) const {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = codes_.find(phone);
    return it == codes_.end() ? std::string() : it->second;
}

bool Server::HasUser(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    return accounts_.count(name) != 0;
}

// ---- the clock -------------------------------------------------------------------------------------

std::vector<std::shared_ptr<Server::Session>> Server::OpenSessionList() const {
    // The copies keep the sessions alive after lock_ is released, so callers can go through them
    // and send. It takes lock_ itself and must not be called with it held.
    std::vector<std::shared_ptr<Session>> open;
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& session : sessions_)
        if (session->open) open.push_back(session);
    return open;
}

// With publishLock_ held: moves the market on and gathers, per session, the tick and minute
// items it subscribed. Ticks are packed once per instrument and shared by every subscriber.
void Server::AdvanceLocked(int64_t now, std::map<Session*, std::pair<std::string, std::string>>* pushes) {
    const auto open = OpenSessionList();
    // One flag byte per instrument, joined over all open sessions. AdvanceTo asks it for each
    // instrument, and those with 0 are moved on without tick callbacks.
    std::vector<uint8_t> watched(universe_->instruments().size(), 0);   // 1 ticks, 2 minutes
    for (auto& s : open) {
        for (uint32_t i : s->ticks) watched[i] |= 1;
        for (uint32_t i : s->minutes) watched[i] |= 2;
    }
    std::map<uint32_t, std::string> ticks, minutes;
    // Collects each instrument once however many ticks it had, so its forming minute is sent once
    // per call and not once per tick.
    std::set<uint32_t> moved;
    std::vector<int> rolled;
    market_->AdvanceTo(
        now, [&](uint32_t i) { return watched[i] != 0; },
        [&](uint32_t i, const tagMARKETDATABase& before, const tagMinuteDataBase& minuteBefore, int slotBefore) {
            // Packs the change from the state before the tick to the current one. When several
            // ticks fall into one call, their items are appended in order and none is skipped.
            if (watched[i] & 1) ticks[i] += IncrementItem(*market_, i, before);
            // A minute that just closed goes out once more in its final form.
            if ((watched[i] & 2) && slotBefore >= 0 && slotBefore != market_->Day(i).minuteSlot())
                minutes[i] += MinuteItem(universe_->at(i), minuteBefore, slotBefore);
            // If a tick takes an instrument from slot 30 to 31, slot 30 has just been packed in
            // its final form, and slot 31 follows below once all ticks are applied.
            moved.insert(i);
        },
        &rolled);
    // Then the forming minute of every minute-subscribed instrument that traded.
    for (uint32_t i : moved)
        if (watched[i] & 2) minutes[i] += MinuteItem(universe_->at(i), market_->Day(i).minute(), market_->Day(i).minuteSlot());
    // A market that moved to a new trade date starts afresh: the terminal reloads it and
    // subscribes again (its keep-alive reports the new version), so nothing of it is pushed on.
    for (int m : rolled)
        for (auto& s : open)
            for (uint32_t i : universe_->Market(m)) s->ticks.erase(i), s->minutes.erase(i);
    // Runs after the rolled markets were erased from the sets, so items already packed for them
    // find no subscriber and are dropped here.
    for (auto& s : open) {
        std::string tickItems, minuteItems;
        for (uint32_t i : s->ticks) {
            auto it = ticks.find(i);
            if (it != ticks.end()) tickItems += it->second;
        }
        for (uint32_t i : s->minutes) {
            auto it = minutes.find(i);
            if (it != minutes.end()) minuteItems += it->second;
        }
        if (!tickItems.empty() || !minuteItems.empty()) (*pushes)[s.get()] = {tickItems, minuteItems};
    }
}

// Returns the number of frames sent, at most two per session, one for ticks and one for minutes.
// publishLock_ is held to the end, so two calls cannot send their changes out of order.
int Server::Publish() {
    std::lock_guard<std::mutex> publishing(publishLock_);
    std::map<Session*, std::pair<std::string, std::string>> pushes;
    AdvanceLocked(clock_->Now(), &pushes);
    for (const auto& entry : pushes)
        if (!entry.second.first.empty() || !entry.second.second.empty()) {
            // Taken once, before the first frame goes out, so a delay measured from it includes
            // the sending. A call without anything to push leaves the old time.
            lastPushSent_ = std::chrono::steady_clock::now().time_since_epoch().count();
            break;
        }
    int sent = 0;
    for (auto& [session, items] : pushes) {
        if (!items.first.empty()) sent += Answer(*session, cmd_publishmarket, PushPayload(items.first), 0);
        if (!items.second.empty()) sent += Answer(*session, cmd_publishminute, PushPayload(items.second), 0);
    }
    return sent;
}

std::chrono::steady_clock::time_point Server::LastPushSent() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastPushSent_.load()));
}

// Moves a manual clock on by the given tenths of a second and publishes what happened in between.
// With another clock the step is ignored and the market just catches up to the current time.
int Server::PublishStep(int32_t tenths) {
    if (manual_) manual_->Advance(tenths);
    return Publish();
}

// Does nothing if the clock thread is already running. The interval is the pause between two
// Publish calls, so the time a call takes comes on top of it.
void Server::RunClock(DWORD intervalMs) {
    if (clockThread_.joinable()) return;
    if (!clockStop_) clockStop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The wait is both the pause and the stop signal: a timeout publishes, while the event set by
    // Stop ends the thread without sitting out the interval.
    clockThread_ = std::thread([this, intervalMs] {
        while (::WaitForSingleObject(clockStop_, intervalMs) == WAIT_TIMEOUT) Publish();
    });
}

// ---- scripting ---------------------------------------------------------------------------------------

void Server::SetLoginStatus(uint32_t status) { std::lock_guard<std::mutex> g(lock_); loginStatus_ = status; }
void Server::SetLoginReply(const std::string& bytes) {
    std::lock_guard<std::mutex> g(lock_);
    loginReply_ = bytes;
    // LoginReplyFor writes the status into the first four bytes, so they have to exist.
    if (loginReply_.size() < 4) loginReply_.resize(4);
}
// Affects new connections only; those already open carry on.
void Server::SetRefuseConnections(bool refuse) {
    std::unique_lock<std::mutex> guard(lock_);
    refuse_ = refuse;
    // Wakes AcceptLoop if it is waiting in its refusing state. The same condition variable then
    // reports back when the listener has changed.
    changed_.notify_all();
    // Returns once the listener is closed or open again, so what follows sees the new state.
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return listening_ == !refuse || stopping_; });
}
void Server::SetHangUpOnLogin(bool hangUp) { std::lock_guard<std::mutex> g(lock_); hangUpOnLogin_ = hangUp; }
void Server::SetFramesBeforeLoginReply(uint32_t command, int count) {
    std::lock_guard<std::mutex> g(lock_);
    strayCommand_ = command;
    strayFrames_ = count;
}
void Server::SetWithholdReplies(bool withhold) { std::lock_guard<std::mutex> g(lock_); withhold_ = withhold; }
void Server::SetDrip(bool drip) { std::lock_guard<std::mutex> g(lock_); drip_ = drip; }
void Server::SetCompress(bool compress) { std::lock_guard<std::mutex> g(lock_); compress_ = compress; }
void Server::SetReplyWindow(uint32_t window) { std::lock_guard<std::mutex> g(lock_); replyWindow_ = window; }
void Server::SetDailyPartBars(int bars) { std::lock_guard<std::mutex> g(lock_); dailyPartBars_ = bars; }
void Server::SetChunkRecords(size_t records) { std::lock_guard<std::mutex> g(lock_); chunkRecords_ = records; }
void Server::SetSerialChunkBytes(size_t bytes) { std::lock_guard<std::mutex> g(lock_); serialChunkBytes_ = bytes; }
void Server::SetFileChunkBytes(size_t bytes) { std::lock_guard<std::mutex> g(lock_); fileChunkBytes_ = bytes; }
// Requests of a failed command are still recorded as received, but get no reply.
void Server::FailCommand(uint32_t command, bool fail) {
    std::lock_guard<std::mutex> g(lock_);
    if (fail) failed_.insert(command);
    else failed_.erase(command);
}
// Stays in force for each later answer to this command, until it is set to kNone.
void Server::SetMalformed(uint32_t command, Malformed how) { std::lock_guard<std::mutex> g(lock_); malformed_[command] = how; }
void Server::ChangeMarketVersion(int market) {
    // The version belongs to the market and not to the settings, hence publishLock_. Terminals see
    // the new number in their next keep-alive or login reply.
    std::lock_guard<std::mutex> publishing(publishLock_);
    market_->BumpVersion(market);
}
void Server::SetIncrementalCodeList(int market, bool incremental) {
    std::lock_guard<std::mutex> g(lock_);
    if (incremental) incrementalLists_.insert(market);
    else incrementalLists_.erase(market);
}
// Replaces the whole earlier offer. All three values change under one lock, so no reply pairs a
// new version with old files.
void Server::OfferUpgrade(uint32_t programVersion, uint32_t updaterVersion, const std::vector<UpgradeFile>& files) {
    std::lock_guard<std::mutex> g(lock_);
    programVersion_ = programVersion;
    updaterVersion_ = updaterVersion;
    upgradeFiles_ = files;
}

// The keys of all open connections together, as they were sent. A market's move to a new trade
// date clears the positions that get pushes, but not these keys.
std::set<std::string> Server::TickSubscriptions() const {
    std::lock_guard<std::mutex> publishing(publishLock_);
    std::set<std::string> keys;
    for (auto& s : OpenSessionList()) keys.insert(s->tickKeys.begin(), s->tickKeys.end());
    return keys;
}

std::set<std::string> Server::MinuteSubscriptions() const {
    std::lock_guard<std::mutex> publishing(publishLock_);
    std::set<std::string> keys;
    for (auto& s : OpenSessionList()) keys.insert(s->minuteKeys.begin(), s->minuteKeys.end());
    return keys;
}

// Sends everything or returns false. The setting is read first so that lock_ is free during the
// sending, which may block on a slow client.
bool Server::SendBytes(Session& session, const std::string& bytes) {
    bool drip;
    {
        std::lock_guard<std::mutex> guard(lock_);
        drip = drip_;
    }
    std::lock_guard<std::mutex> guard(session.sendLock);
    const SOCKET s = session.socket.get();
    size_t at = 0;
    while (at < bytes.size()) {
        // Dripping hands over a single byte per call, so the client has to put headers and bodies
        // together from small pieces.
        int chunk = drip ? 1 : (int)std::min<size_t>(bytes.size() - at, 1 << 20);
        int r = ::send(s, bytes.data() + at, chunk, 0);
        if (r <= 0) return false;
        at += (size_t)r;
    }
    return true;
}

// Takes lock_ to read the compression setting and again in SendBytes, so callers must not hold it.
bool Server::SendFrame(Session& session, uint32_t command, const std::string& payload, uint32_t window) {
    bool compress;
    {
        std::lock_guard<std::mutex> guard(lock_);
        compress = compress_;
    }
    return SendBytes(session, BuildFrame(command, payload, window, compress));
}

// Shuts the connections down but leaves the sockets open, since the readers still use them. Their
// recv then fails, and each marks its own session closed.
void Server::DropConnections() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& session : sessions_)
        if (session->open) ::shutdown(session->socket.get(), SD_BOTH);   // the reader sees it and ends
}

// Tells each open connection that its session is over and returns how many were told. It does not
// close anything; that is left to the client.
int Server::Kick() {
    std::vector<std::shared_ptr<Session>> open;
    {
        // Copied first, because SendFrame takes lock_ itself.
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& session : sessions_)
            if (session->open) open.push_back(session);
    }
    int kicked = 0;
    for (auto& session : open) kicked += SendFrame(*session, cmd_session_end, std::string(), 0);
    return kicked;
}

// Goes to the newest open connection only. It does not pass through Answer, so a spoiling set for
// this command does not apply.
bool Server::Push(uint32_t command, const std::string& payload, uint32_t window) {
    bool compress;
    {
        std::lock_guard<std::mutex> guard(lock_);
        compress = compress_;
    }
    return SendRaw(BuildFrame(command, payload, window, compress));
}

bool Server::SendRaw(const std::string& bytes) {
    std::shared_ptr<Session> newest;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // From the back, since the list is in order of acceptance. Without an open session the
        // result is false.
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it)
            if ((*it)->open) {
                newest = *it;
                break;
            }
    }
    return newest && SendBytes(*newest, bytes);
}

// A copy, so the caller can read it while more frames arrive. Frames are added only while
// keepFrames_ is set.
std::vector<Frame> Server::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

size_t Server::CountReceived(uint32_t command) const {
    std::lock_guard<std::mutex> guard(lock_);
    return (size_t)std::count_if(received_.begin(), received_.end(),
                                 [command](const Frame& f) { return f.header.command == command; });
}

// The condition runs with lock_ held, so it must judge by the frames it is given and not call back
// into the server. It is tested at once and after each change; false means the time ran out.
bool Server::WaitFor(const std::function<bool(const std::vector<Frame>&)>& done, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done(received_); });
}

// Counts from the first recorded frame, not from this call. To wait for one more after three have
// come, ask for 4.
bool Server::WaitForCommand(uint32_t command, size_t count, DWORD timeoutMs) const {
    return WaitFor([&](const std::vector<Frame>& frames) {
        return (size_t)std::count_if(frames.begin(), frames.end(),
                                     [command](const Frame& f) { return f.header.command == command; }) >= count;
    }, timeoutMs);
}

int Server::OpenSessions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return (int)std::count_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return s->open.load(); });
}

// Counts each connection ever accepted, including those that have ended, so a reconnect shows as a
// higher number.
int Server::AcceptedSessions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted_;
}

// Waits for exactly this number: with three sessions open, a wait for two succeeds only after one
// has ended.
bool Server::WaitForOpenSessions(int count, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return (int)std::count_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return s->open.load(); }) ==
               count;
    });
}

}  // namespace quotesim
