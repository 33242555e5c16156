// The simulated server as a client on a plain socket sees it: login, keep-alive, both
// subscription forms with the provider's answers, code lists, and a hostile client.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quorcommands.h"
#include "quotesim.h"

namespace {

struct WinSock {
    WinSock() { WSADATA d; ::WSAStartup(MAKEWORD(2, 2), &d); }
    ~WinSock() { ::WSACleanup(); }
};

class RawClient {
public:
    explicit RawClient(uint16_t port) : s_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        connected_ = ::connect(s_.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
        DWORD timeout = 10000;
        ::setsockopt(s_.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    bool connected() const { return connected_; }
    bool Send(const std::string& bytes) { return ::send(s_.get(), bytes.data(), (int)bytes.size(), 0) == (int)bytes.size(); }
    // Reads one frame; false on close or time-out.
    bool Read(tagFrameHeader* header, std::string* payload) {
        if (!ReadAll(reinterpret_cast<char*>(header), sizeof *header)) return false;
        std::string body(header->packed ? header->packed : header->length, '\0');
        if (!body.empty() && !ReadAll(&body[0], body.size())) return false;
        if (!header->packed) {
            *payload = body;
            return true;
        }
        payload->assign(header->length, '\0');
        uLongf length = header->length;
        Bytef scratch;
        return uncompress(header->length ? reinterpret_cast<Bytef*>(&(*payload)[0]) : &scratch, &length,
                          reinterpret_cast<const Bytef*>(body.data()), (uLong)body.size()) == Z_OK &&
               length == header->length;
    }

private:
    bool ReadAll(char* out, size_t n) {
        while (n) {
            int r = ::recv(s_.get(), out, (int)n, 0);
            if (r <= 0) return false;
            out += r;
            n -= (size_t)r;
        }
        return true;
    }
    quor::unique_socket s_;
    bool connected_ = false;
};

// Records what it was asked and answers with recognisable bytes.
class RecordingProvider : public quotesim::PayloadProvider {
public:
    std::string CodeList(const quotesim::MarketModel&, uint8_t market, int32_t version) override {
        asked = "codelist " + std::to_string(market) + " " + std::to_string(version);
        return "codes-of-" + std::to_string(market);
    }
    std::string TickSnapshots(const quotesim::MarketModel&, const std::vector<tagSubscribeItem>& items) override {
        return "snapshots:" + std::to_string(items.size());
    }
    std::string MinuteBars(const quotesim::MarketModel&, const std::vector<tagSubscribeItem>& items) override {
        return "minutes:" + std::to_string(items.size()) + ":" + items.back().code;
    }
    std::string TickIncrement(const quotesim::MarketModel& market, const std::vector<size_t>& instruments) override {
        std::string out = "ticks";
        for (size_t i : instruments) out += " " + std::to_string(market.Snapshot(i).version);
        return out;
    }
    std::string MinuteIncrement(const quotesim::MarketModel&, const std::vector<size_t>& instruments) override {
        return "minutes " + std::to_string(instruments.size());
    }
    // Daily bars travel unpacked here: the records' own bytes.
    std::string DailyBars(size_t, const std::vector<tagHistoryData>& bars) override {
        return std::string(reinterpret_cast<const char*>(bars.data()), bars.size() * sizeof(tagHistoryData));
    }
    std::string asked;
};

tagSubscribeItem Item(uint8_t action, const char* code, uint8_t market = 7) {
    tagSubscribeItem item = {};
    item.market = market;
    item.action = action;
    strncpy(item.code, code, sizeof item.code - 1);
    return item;
}

std::string TickBatch(const std::vector<tagSubscribeItem>& items) {
    int32_t n = (int32_t)items.size();
    std::string out(reinterpret_cast<const char*>(&n), 4);
    out.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tagSubscribeItem));
    return out;
}

// The minute pump's form: u8 0, i32 n, the items, cut to the declared 31n + 4 bytes.
std::string MinuteBatch(const std::vector<tagSubscribeItem>& items) {
    return std::string(1, '\0') + TickBatch(items).substr(0, 31 * items.size() + 3);
}

class QuoteSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    WinSock winsock;
    RecordingProvider provider;
    quotesim::Server server{&provider};
};

TEST_F(QuoteSim, AnswersLoginInEitherFrameFormAndChecksTheBlock) {
    struct Case { const char* what; size_t size; bool compress; uint32_t status; uint32_t expected; };
    const Case cases[] = {
        {"compressed login", kLoginRequestSize, true, 0, 0},
        {"raw login", kLoginRequestSize, false, 0, 0},
        {"scripted refusal", kLoginRequestSize, true, 3, 3},
        {"short block", kLoginRequestSize - 1, true, 0, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.SetLoginStatus(c.status);
        RawClient client(server.port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_userlogon, std::string(c.size, 'L'), 0x42, c.compress)));
        tagFrameHeader header;
        std::string reply;
        ASSERT_TRUE(client.Read(&header, &reply));
        EXPECT_EQ(header.command, cmd_userlogon);
        EXPECT_EQ(header.window, 0x42u) << "the requester's window is echoed";
        ASSERT_EQ(reply.size(), kLoginReplySize);
        uint32_t status;
        memcpy(&status, reply.data(), 4);
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(server.Received().back().payload, std::string(c.size, 'L')) << "logged as received";
    }
}

TEST_F(QuoteSim, KeepAliveReplyCarriesVersionsTradeTimesAndClock) {
    RawClient client(server.port());
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_activeping, std::string(4, '\0'), 0, true)));
    tagFrameHeader header;
    std::string reply;
    ASSERT_TRUE(client.Read(&header, &reply));
    ASSERT_EQ(reply.size(), kActivePingReplySize);
    uint32_t version, tradeTime, clock;
    memcpy(&version, reply.data() + 4 + 4 * 7, 4);
    memcpy(&tradeTime, reply.data() + 124 + 4 * 7, 4);
    memcpy(&clock, reply.data() + 256, 4);
    EXPECT_GT(version / 100, 20200101u);
    EXPECT_LT(tradeTime, 86400u);
    EXPECT_GT(clock, 1600000000u);
}

TEST_F(QuoteSim, KeepsSubscriptionsOfBothFormsAndAnswersThroughTheProvider) {
    RawClient client(server.port());
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(
        cmd_marketsubscribe, TickBatch({Item(1, "AUT+D"), Item(1, "AGT+D"), Item(0, "AGT+D"), Item(1, "600000", 1)}), 0,
        true)));
    tagFrameHeader header;
    std::string reply;
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_marketsubscribe);
    EXPECT_EQ(header.window, 0u);
    EXPECT_EQ(reply, "snapshots:4");
    EXPECT_EQ(server.TickSubscriptions(), (std::set<std::string>{"7_AUT+D", "1_600000"}));

    ASSERT_TRUE(client.Send(
        quotesim::BuildFrame(cmd_minutesubscribe, MinuteBatch({Item(1, "XAGUSD"), Item(1, "AU2606", 9)}), 0, false)));
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_minutesubscribe);
    EXPECT_EQ(reply, "minutes:2:AU2606") << "the last item, one byte short, is read whole";
    EXPECT_EQ(server.MinuteSubscriptions(), (std::set<std::string>{"7_XAGUSD", "9_AU2606"}));

    // A count larger than the items that came is cut to what is there.
    std::string lying = TickBatch({Item(1, "SZ399001")});
    lying[0] = 100;
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_marketsubscribe, lying, 0, true)));
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(reply, "snapshots:1");
}

TEST_F(QuoteSim, CodeListComesFromTheProvider) {
    RawClient client(server.port());
    std::string request(5, '\0');
    request[0] = 7;
    int32_t version = 2026121100;
    memcpy(&request[1], &version, 4);
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_codelist, request, 0x99, true)));
    tagFrameHeader header;
    std::string reply;
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(reply, "codes-of-7");
    EXPECT_EQ(header.window, 0x99u);
    EXPECT_EQ(provider.asked, "codelist 7 2026121100");
}

TEST(DailyHistory, CalendarOfSeveralYearsAndADeterministicWalk) {
    const auto& calendar = quotesim::TradingCalendar();
    ASSERT_GT(calendar.size(), 1500u);
    EXPECT_EQ(calendar.front(), 20190102) << "1 January is closed";
    EXPECT_EQ(calendar.back(), quotesim::kHistoryLastDate);
    for (size_t i = 1; i < calendar.size(); ++i) ASSERT_LT(calendar[i - 1], calendar[i]);
    for (int32_t closed : {20240101, 20240501, 20241007, 20241005, 20241006})   // holidays and a weekend
        EXPECT_FALSE(std::binary_search(calendar.begin(), calendar.end(), closed)) << closed;
    EXPECT_TRUE(std::binary_search(calendar.begin(), calendar.end(), 20240102));
    int silver = quotesim::FindInstrument(3, "AG2606");
    const auto& bars = quotesim::DailyHistory((size_t)silver);
    ASSERT_EQ(bars.size(), calendar.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        ASSERT_EQ(bars[i].date, calendar[i]);
        ASSERT_LE(bars[i].low, bars[i].close);
        ASSERT_GE(bars[i].high, bars[i].close);
        if (i) {
            ASSERT_EQ(bars[i].preClose, bars[i - 1].close);
        }
    }
    EXPECT_NE(bars[100].close, quotesim::DailyHistory(0)[100].close) << "each instrument walks its own way";
    EXPECT_TRUE(quotesim::DailyHistory(9999).empty());
}

// One 0x20036 request: the parts the server answers with, as (more flag, bars, first date).
struct DailyPart { int more; int32_t count; int32_t firstDate; };
std::vector<DailyPart> AskDaily(RawClient& client, int32_t market, const char* code, int32_t from) {
    std::string request(27, '\0');
    memcpy(&request[0], &market, 4);
    strncpy(&request[4], code, 14);
    memcpy(&request[19], &from, 4);
    std::vector<DailyPart> parts;
    if (!client.Send(quotesim::BuildFrame(cmd_historydata_nohwnd, request, 0, true))) return parts;
    for (;;) {
        tagFrameHeader header;
        std::string reply;
        if (!client.Read(&header, &reply) || header.command != cmd_historydata_nohwnd || reply.size() < 36) break;
        EXPECT_EQ(reply.substr(0, 27), request) << "the request comes back ahead of every part";
        DailyPart part{reply[27], 0, 0};
        memcpy(&part.count, &reply[28], 4);
        EXPECT_EQ(reply.size(), 36 + (size_t)part.count * sizeof(tagHistoryData));
        if (part.count > 0) memcpy(&part.firstDate, &reply[36], 4);
        parts.push_back(part);
        if (!part.more) break;
    }
    return parts;
}

TEST_F(QuoteSim, AnswersDailyHistoryInPartsFromTheRequestedDate) {
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    server.SetDailyPartBars(700);
    const auto& bars = quotesim::DailyHistory((size_t)quotesim::FindInstrument(0, "600000"));
    auto parts = AskDaily(client, 0, "600000", 0);
    size_t expected = (bars.size() + 699) / 700;
    ASSERT_EQ(parts.size(), expected);
    int32_t total = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].more, i + 1 < parts.size() ? 1 : 0) << i;
        EXPECT_EQ(parts[i].firstDate, bars[i * 700].date) << i;
        total += parts[i].count;
    }
    EXPECT_EQ(total, (int32_t)bars.size());

    parts = AskDaily(client, 0, "600000", bars[bars.size() - 4].date);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].count, 3) << "only bars after the from date";
    EXPECT_EQ(parts[0].firstDate, bars[bars.size() - 3].date);
    for (auto c : {std::make_pair(0, bars.back().date), std::make_pair(0, 0)}) {
        parts = AskDaily(client, c.first, c.second ? "600000" : "NOSUCH", c.second);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].count, 0) << "one empty last part";
        EXPECT_EQ(parts[0].more, 0);
    }
}

TEST_F(QuoteSim, HostileClientFramesEndTheSession) {
    struct Case { const char* what; tagFrameHeader header; };
    const Case cases[] = {
        {"raw length over 16 MiB", {cmd_listsort, (16u << 20) + 1, 0, 0}},
        {"packed length over 16 MiB", {cmd_listsort, 10, (16u << 20) + 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(server.port());
        ASSERT_TRUE(server.WaitForOpenSessions(1));
        ASSERT_TRUE(client.Send(std::string(reinterpret_cast<const char*>(&c.header), sizeof c.header)));
        EXPECT_TRUE(server.WaitForOpenSessions(0));
        tagFrameHeader header;
        std::string reply;
        EXPECT_FALSE(client.Read(&header, &reply)) << "closed";
    }
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(QuoteSim, KickAndScriptedReplyWindow) {
    RawClient client(server.port());
    ASSERT_TRUE(server.WaitForOpenSessions(1));
    server.SetReplyWindow(0xDEAD);
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_activeping, std::string(4, '\0'), 0x10, true)));
    tagFrameHeader header;
    std::string reply;
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.window, 0xDEADu);
    EXPECT_EQ(server.Kick(), 1);
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_session_end);
    EXPECT_EQ(header.length, 0u);
}

}  // namespace

namespace {

TEST(MarketModel, SameSeedSameWalkWithinTheLimitBand) {
    quotesim::MarketModel a(7), b(7), c(8);
    bool differs = false;
    for (int step = 0; step < 2000; ++step) {
        a.Step();
        b.Step();
        c.Step();
        for (size_t i = 0; i < a.size(); ++i) {
            const tagMARKETDATABase& s = a.Snapshot(i);
            ASSERT_EQ(memcmp(&s, &b.Snapshot(i), sizeof s), 0) << "step " << step;
            ASSERT_EQ(memcmp(&a.Minute(i), &b.Minute(i), sizeof(tagMinuteDataBase)), 0);
            differs |= s.last != c.Snapshot(i).last;
            const quotesim::Instrument& in = quotesim::Instruments()[i];
            const int32_t band = std::max(in.preClose / 10, in.tick);
            ASSERT_LE(s.low, s.last);
            ASSERT_LE(s.last, s.high);
            ASSERT_GE(s.low, in.preClose - band);
            ASSERT_LE(s.high, in.preClose + band);
            const tagMinuteDataBase& m = a.Minute(i);
            ASSERT_EQ(m.close, s.last);
            ASSERT_LE(m.low, m.close);
            ASSERT_GE(m.high, m.close);
            ASSERT_EQ(m.time % 600, 599) << "a minute bar carries its minute's last tenth";
            ASSERT_EQ(m.dayVolume, s.volume);
        }
    }
    EXPECT_TRUE(differs) << "another seed walks elsewhere";
    EXPECT_EQ(quotesim::FindInstrument(7, "AUT+D"), 0);
    EXPECT_EQ(quotesim::FindInstrument(8, "XAGUSD") >= 0, true);
    EXPECT_EQ(quotesim::FindInstrument(7, "NOPE"), -1);
}

TEST_F(QuoteSim, PublishStepPushesIncrementsForSubscribedInstruments) {
    RawClient client(server.port());
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_marketsubscribe, TickBatch({Item(1, "AUT+D"), Item(1, "NOT-LISTED")}), 0, true)));
    tagFrameHeader header;
    std::string reply;
    ASSERT_TRUE(client.Read(&header, &reply));   // the snapshot answer
    ASSERT_TRUE(client.Send(quotesim::BuildFrame(cmd_minutesubscribe, MinuteBatch({Item(1, "AGT+D"), Item(1, "XAGUSD", 8)}), 0, true)));
    ASSERT_TRUE(client.Read(&header, &reply));
    ASSERT_TRUE(server.WaitForOpenSessions(1));

    EXPECT_EQ(server.PublishStep(), 2);
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_publishmarket);
    EXPECT_EQ(reply, "ticks 2") << "AUT+D only, at its second version";
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_publishminute);
    EXPECT_EQ(reply, "minutes 2");
}

}  // namespace
