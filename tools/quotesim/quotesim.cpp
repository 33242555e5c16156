#include "quotesim.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "quorcommands.h"

namespace quotesim {

namespace {

constexpr uint8_t kMarkets = 30;

bool RecvAll(SOCKET s, char* out, size_t n) {
    while (n > 0) {
        int r = ::recv(s, out, (int)std::min<size_t>(n, 1 << 20), 0);
        if (r <= 0) return false;
        out += r;
        n -= (size_t)r;
    }
    return true;
}

std::string KeyOf(const tagSubscribeItem& item) { return InstrumentKey(item.market, item.code); }

template <class T>
void Put(std::string& out, size_t at, T value) {
    memcpy(&out[at], &value, sizeof value);
}

// Items of a subscription batch: `count` items from `at`, the last possibly cut short by the
// sender; every count is checked against the bytes that are there.
std::vector<tagSubscribeItem> ReadItems(const std::string& payload, size_t countAt, size_t itemsAt) {
    std::vector<tagSubscribeItem> items;
    if (payload.size() < countAt + 4) return items;
    int32_t count;
    memcpy(&count, payload.data() + countAt, 4);
    if (count <= 0 || itemsAt > payload.size()) return items;
    const size_t room = payload.size() - itemsAt;
    // Whole items, plus one final item short of at most one byte (the minute form's length).
    const size_t usable = std::min<size_t>((size_t)count, (room + 1) / sizeof(tagSubscribeItem));
    for (size_t i = 0; i < usable; ++i) {
        tagSubscribeItem item = {};
        const size_t from = itemsAt + i * sizeof item;
        memcpy(&item, payload.data() + from, std::min(sizeof item, payload.size() - from));
        items.push_back(item);
    }
    return items;
}

}  // namespace

std::string BuildFrame(uint32_t command, const std::string& payload, uint32_t window, bool compress) {
    tagFrameHeader header = {command, (uint32_t)payload.size(), 0, window};
    std::string body = payload;
    if (compress) {
        uLongf packedLength = compressBound((uLong)payload.size());
        std::string packed(packedLength, '\0');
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

struct Server::Session {
    int id = 0;
    quor::unique_socket socket;
    std::mutex sendLock;
    std::thread reader;
    std::atomic<bool> open{true};
};

Server::Server(PayloadProvider* provider) : provider_(provider), loginReply_(kLoginReplySize, '\0') {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
}

Server::~Server() {
    Stop();
    ::WSACleanup();
}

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
    int size = sizeof at;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    return true;
}

bool Server::Start(uint16_t port) {
    if (!Listen(port)) return false;
    stopping_ = false;
    listening_ = true;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void Server::Stop() {
    stopping_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    listener_.reset();
    DropConnections();
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard<std::mutex> guard(lock_);
        sessions.swap(sessions_);
    }
    for (auto& session : sessions)
        if (session->reader.joinable()) session->reader.join();
}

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
            if (listening_ != (bool)listener_) {
                listening_ = (bool)listener_;
                changed_.notify_all();
            }
        }
        if (!listener_) {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait_for(guard, std::chrono::milliseconds(20), [this] { return !refuse_ || stopping_; });
            continue;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(listener_.get(), &set);
        timeval tv = {0, 20000};
        if (::select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
        SOCKET s = ::accept(listener_.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        auto session = std::make_shared<Session>();
        session->socket.reset(s);
        BOOL on = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        DWORD sendTimeout = 10000;   // a client that stopped reading cannot hold a sender forever
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeout), sizeof sendTimeout);
        std::lock_guard<std::mutex> guard(lock_);
        session->id = ++accepted_;
        sessions_.push_back(session);
        session->reader = std::thread([this, session] { ReadLoop(session); });
        changed_.notify_all();
    }
}

void Server::ReadLoop(std::shared_ptr<Session> session) {
    const SOCKET s = session->socket.get();
    for (;;) {
        Frame frame;
        frame.session = session->id;
        if (!RecvAll(s, reinterpret_cast<char*>(&frame.header), sizeof frame.header)) break;
        const tagFrameHeader& h = frame.header;
        if (h.length > kMaxFrameBytes || h.packed > kMaxFrameBytes) break;   // hostile client
        frame.payload.assign(h.length, '\0');
        if (h.packed) {
            std::string packed(h.packed, '\0');
            if (!RecvAll(s, &packed[0], packed.size())) break;
            uLongf length = h.length;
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
            std::lock_guard<std::mutex> guard(lock_);
            if (keepFrames_) received_.push_back(frame);
            changed_.notify_all();
        }
        Handle(*session, frame);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        session->open = false;
        changed_.notify_all();
    }
    ::shutdown(s, SD_BOTH);
}

void Server::Handle(Session& session, const Frame& frame) {
    uint32_t window, loginStatus;
    std::string loginReply;
    bool hangUpOnLogin;
    {
        std::lock_guard<std::mutex> guard(lock_);
        hangUpOnLogin = hangUpOnLogin_;
        if (withhold_) return;
        window = replyWindow_ ? replyWindow_ : frame.header.window;
        loginStatus = loginStatus_;
        loginReply = loginReply_;
    }
    const std::string& p = frame.payload;
    switch (frame.header.command) {
    case cmd_userlogon: {
        if (hangUpOnLogin) {
            ::shutdown(session.socket.get(), SD_BOTH);
            return;
        }
        if (p.size() != kLoginRequestSize) loginStatus = 0xFF;   // not a login block: refused
        Put(loginReply, 0, loginStatus);
        SendFrame(session, cmd_userlogon, loginReply, window);
        return;
    }
    case cmd_activeping: {
        // System version, code-list version and trade time of each market, server clock.
        // The model's trade date and clock, so versions agree with the code lists it serves.
        std::string reply(kActivePingReplySize, '\0');
        const time_t now = time(nullptr);
        uint32_t date, secondOfDay;
        {
            std::lock_guard<std::mutex> guard(lock_);
            date = (uint32_t)market_.tradeDate();
            secondOfDay = (uint32_t)(market_.time() / 10);
        }
        Put(reply, 0, (uint32_t)1);
        for (uint8_t m = 0; m < kMarkets; ++m) {
            Put(reply, 4 + 4 * m, date * 100);
            Put(reply, 124 + 4 * m, secondOfDay);
        }
        Put(reply, 256, (uint32_t)now);
        SendFrame(session, cmd_activeping, reply, window);
        return;
    }
    case cmd_codelist: {
        if (p.size() < 5 || !provider_) return;
        int32_t version;
        memcpy(&version, p.data() + 1, 4);
        std::string reply;
        {
            std::lock_guard<std::mutex> guard(lock_);
            reply = provider_->CodeList(market_, (uint8_t)p[0], version);
        }
        if (!reply.empty()) SendFrame(session, cmd_codelist, reply, window);
        return;
    }
    case cmd_marketsubscribe: {   // i32 n, then n items
        std::vector<tagSubscribeItem> items = ReadItems(p, 0, 4);
        std::lock_guard<std::mutex> publishing(publishLock_);
        Subscribe(tickKeys_, items);
        std::string reply;
        if (provider_) {
            std::lock_guard<std::mutex> guard(lock_);
            reply = provider_->TickSnapshots(market_, items);
        }
        if (!reply.empty()) SendFrame(session, cmd_marketsubscribe, reply, 0);
        return;
    }
    case cmd_historydata_nohwnd:
        AnswerDailyHistory(session, p, window);
        return;
    case cmd_minutesubscribe: {   // u8 0, i32 n, then n items; the last item's final byte is not sent
        std::vector<tagSubscribeItem> items = ReadItems(p, 1, 5);
        std::lock_guard<std::mutex> publishing(publishLock_);
        Subscribe(minuteKeys_, items);
        std::string reply;
        if (provider_) {
            std::lock_guard<std::mutex> guard(lock_);
            reply = provider_->MinuteBars(market_, items);
        }
        if (!reply.empty()) SendFrame(session, cmd_minutesubscribe, reply, 0);
        return;
    }
    default: {
        std::string reply;
        if (provider_ && provider_->Reply(frame.header.command, p, &reply))
            SendFrame(session, frame.header.command, reply, window);
        return;
    }
    }
}

void Server::Subscribe(std::set<std::string>& keys, const std::vector<tagSubscribeItem>& items) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const tagSubscribeItem& item : items) {
        if (!item.code[0]) continue;
        if (item.action == kSubscribeActionAdd) keys.insert(KeyOf(item));
        else if (item.action == kSubscribeActionRemove) keys.erase(KeyOf(item));
    }
    changed_.notify_all();
}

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
        int chunk = drip ? 1 : (int)std::min<size_t>(bytes.size() - at, 1 << 20);
        int r = ::send(s, bytes.data() + at, chunk, 0);
        if (r <= 0) return false;
        at += (size_t)r;
    }
    return true;
}

// Request: i32 market, char[15] code, i32 from date (0: everything), i32 0. Reply parts: the
// request's 27 bytes, u8 more parts follow, i32 bars in this part, u32 1, the packed bars. Only
// bars after the from date are sent. An unknown instrument or nothing newer gets one empty part,
// so the client learns at once that nothing more will come.
void Server::AnswerDailyHistory(Session& session, const std::string& request, uint32_t window) {
    if (request.size() < 27) return;
    int32_t market, from;
    char code[16] = {};
    memcpy(&market, request.data(), 4);
    memcpy(code, request.data() + 4, 15);
    memcpy(&from, request.data() + 19, 4);
    int index = market >= 0 && market < 256 ? FindInstrument((uint8_t)market, code) : -1;
    std::vector<tagHistoryData> bars;
    if (index >= 0)
        for (const tagHistoryData& bar : DailyHistory((size_t)index))
            if (bar.date > from) bars.push_back(bar);
    size_t partBars;
    {
        std::lock_guard<std::mutex> guard(lock_);
        partBars = (size_t)(dailyPartBars_ > 0 ? dailyPartBars_ : 500);
    }
    size_t sent = 0;
    do {
        size_t n = std::min(partBars, bars.size() - sent);
        std::string packed;
        if (n > 0 && provider_)
            packed = provider_->DailyBars((size_t)index,
                                          std::vector<tagHistoryData>(bars.begin() + sent, bars.begin() + sent + n));
        sent += n;
        std::string reply = request.substr(0, 27) + std::string(9, '\0');
        reply[27] = sent < bars.size() ? 1 : 0;
        Put(reply, 28, (int32_t)(packed.empty() ? 0 : n));
        Put(reply, 32, (uint32_t)1);
        if (!SendFrame(session, cmd_historydata_nohwnd, reply + packed, window)) return;
    } while (sent < bars.size());
}

void Server::SetDailyPartBars(int bars) { std::lock_guard<std::mutex> g(lock_); dailyPartBars_ = bars; }

bool Server::SendFrame(Session& session, uint32_t command, const std::string& payload, uint32_t window) {
    bool compress;
    {
        std::lock_guard<std::mutex> guard(lock_);
        compress = compress_;
    }
    return SendBytes(session, BuildFrame(command, payload, window, compress));
}

void Server::SetLoginStatus(uint32_t status) { std::lock_guard<std::mutex> g(lock_); loginStatus_ = status; }
void Server::SetLoginReply(const std::string& bytes) {
    std::lock_guard<std::mutex> g(lock_);
    loginReply_ = bytes;
    if (loginReply_.size() < 4) loginReply_.resize(4);
}
void Server::SetRefuseConnections(bool refuse) {
    std::unique_lock<std::mutex> guard(lock_);
    refuse_ = refuse;
    changed_.notify_all();
    // Returns once the listener is closed or open again, so what follows sees the new state.
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return listening_ == !refuse || stopping_; });
}
void Server::SetHangUpOnLogin(bool hangUp) { std::lock_guard<std::mutex> g(lock_); hangUpOnLogin_ = hangUp; }
void Server::SetWithholdReplies(bool withhold) { std::lock_guard<std::mutex> g(lock_); withhold_ = withhold; }
void Server::SetDrip(bool drip) { std::lock_guard<std::mutex> g(lock_); drip_ = drip; }
void Server::SetCompress(bool compress) { std::lock_guard<std::mutex> g(lock_); compress_ = compress; }
void Server::SetReplyWindow(uint32_t window) { std::lock_guard<std::mutex> g(lock_); replyWindow_ = window; }

void Server::DropConnections() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& session : sessions_)
        if (session->open) ::shutdown(session->socket.get(), SD_BOTH);   // the reader sees it and ends
}

int Server::Kick() {
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& session : sessions_)
            if (session->open) open.push_back(session);
    }
    int kicked = 0;
    for (auto& session : open) kicked += SendFrame(*session, cmd_session_end, std::string(), 0);
    return kicked;
}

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
        for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it)
            if ((*it)->open) {
                newest = *it;
                break;
            }
    }
    return newest && SendBytes(*newest, bytes);
}

int Server::PublishStep(int32_t tenths) {
    std::lock_guard<std::mutex> publishing(publishLock_);
    std::string ticks, minutes;
    std::vector<std::shared_ptr<Session>> open;
    {
        std::lock_guard<std::mutex> guard(lock_);
        market_.Step(tenths);
        std::vector<size_t> tickSet, minuteSet;
        const auto& set = Instruments();
        for (size_t i = 0; i < set.size(); ++i) {
            const std::string key = InstrumentKey(set[i].market, set[i].code);
            if (tickKeys_.count(key)) tickSet.push_back(i);
            if (minuteKeys_.count(key)) minuteSet.push_back(i);
        }
        if (provider_ && !tickSet.empty()) ticks = provider_->TickIncrement(market_, tickSet);
        if (provider_ && !minuteSet.empty()) minutes = provider_->MinuteIncrement(market_, minuteSet);
        for (auto& session : sessions_)
            if (session->open) open.push_back(session);
    }
    int sent = 0;
    for (auto& session : open) {
        if (!ticks.empty()) sent += SendFrame(*session, cmd_publishmarket, ticks, 0);
        if (!minutes.empty()) sent += SendFrame(*session, cmd_publishminute, minutes, 0);
    }
    return sent;
}

std::vector<Frame> Server::Received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

size_t Server::CountReceived(uint32_t command) const {
    std::lock_guard<std::mutex> guard(lock_);
    return (size_t)std::count_if(received_.begin(), received_.end(),
                                 [command](const Frame& f) { return f.header.command == command; });
}

bool Server::WaitFor(const std::function<bool(const std::vector<Frame>&)>& done, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return done(received_); });
}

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

int Server::AcceptedSessions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted_;
}

bool Server::WaitForOpenSessions(int count, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        return (int)std::count_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return s->open.load(); }) ==
               count;
    });
}

std::set<std::string> Server::TickSubscriptions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return tickKeys_;
}

std::set<std::string> Server::MinuteSubscriptions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return minuteKeys_;
}

}  // namespace quotesim
