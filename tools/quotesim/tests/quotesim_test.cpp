// quotesim as a terminal on a plain socket sees it: each command sent as its sender builds it and
// its answer read as the terminal's reader reads it, checked against the universe and the market.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "codec_client.h"
#include "quorcivildate.h"
#include "codec_payloads.h"
#include "quorcommands.h"
#include "quorzipunit.h"
#include "quotesim.h"
#include "rawclient.h"

using rawclient::At;
using rawclient::Inflate;
using rawclient::RawClient;

namespace {

// Winsock counts its startups, so each WSAStartup here is paired with one WSACleanup when the
// object goes.
struct WinSock {
    WinSock() { WSADATA d; ::WSAStartup(MAKEWORD(2, 2), &d); }
    ~WinSock() { ::WSACleanup(); }
};

// The size is a parameter so that a test can send a block one byte short. The block starts as
// zeros and each copy leaves at least one byte of its field, so the strings stay terminated.
std::string LoginBlock(const char* user, const char* password, size_t size = kLoginRequestSize) {
    std::string block(size, '\0');
    strncpy(&block[0], user, 15);
    // The password field runs from 16 to 95, so it is filled only when the block reaches 96 bytes.
    if (size >= 96) strncpy(&block[16], password, 79);
    if (size >= 112) strcpy(&block[96], "tarnwheel"), block[112 % size] = 1;
    return block;
}

// Lengths are given explicitly because the parts hold zero bytes: a literal of four zeros taken as
// a C string would be empty. Integers go in as they lie in memory, without padding between the
// parts.
std::string Bytes(std::initializer_list<std::pair<const void*, size_t>> parts) {
    std::string out;
    for (auto& p : parts) out.append(static_cast<const char*>(p.first), p.second);
    return out;
}

// The market is byte 0 and the code starts at byte 1, at most 14 characters, which leaves byte 15
// zero. Callers write their own fields from byte 16 on, so size must cover those too.
std::string CodeRequest(uint8_t market, const char* code, size_t size) {
    std::string r(size, '\0');
    r[0] = (char)market;
    strncpy(&r[1], code, 14);
    return r;
}

// The item starts as zeros and the copy stops one short of the field, so even a code that is too
// long ends in a zero.
tagSubscribeItem Item(uint8_t market, const char* code, uint8_t action = kSubscribeActionAdd) {
    tagSubscribeItem item = {};
    item.market = market;
    item.action = action;
    strncpy(item.code, code, sizeof item.code - 1);
    return item;
}

// An i32 count, then the items as they lie in memory; no items gives just the four bytes of a zero
// count.
std::string TickBatch(const std::vector<tagSubscribeItem>& items) {
    int32_t n = (int32_t)items.size();
    std::string out(reinterpret_cast<const char*>(&n), 4);
    out.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(tagSubscribeItem));
    return out;
}

// The minute pump's form: u8 0, i32 n, the items, cut to the declared 31n + 4 bytes.
std::string MinuteBatch(const std::vector<tagSubscribeItem>& items) {
    // For two items the batch is cut to 31 * 2 + 3 = 65 bytes, and the leading zero byte makes it
    // 66, which is 31 * 2 + 4.
    return std::string(1, '\0') + TickBatch(items).substr(0, 31 * items.size() + 3);
}

// Every test gets a server of its own, so scripted replies, accounts, subscriptions and the
// market's clock do not carry over from one test to the next.
class QuoteSim : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Start()); }
    const quotesim::Universe& U() { return server.universe(); }
    // Copies the snapshot out of the market, so the result does not change when a later step moves
    // prices. The code must be listed in that market, because the index found goes straight to
    // Day.
    tagMARKETDATABase Snapshot(int market, const char* code) {
        tagMARKETDATABase s{};
        const int at = U().Find(market, code);
        server.WithMarket([&](const quotesim::MarketModel& m) { s = m.Day((uint32_t)at).snapshot(); });
        return s;
    }
    int32_t Version(int market) {
        int32_t v = 0;
        server.WithMarket([&](const quotesim::MarketModel& m) { v = m.MarketVersion(market); });
        return v;
    }
    // Stands before the server so that Winsock is started first and cleaned up last.
    WinSock winsock;
    quotesim::Server server;
};

TEST_F(QuoteSim, LoginChecksTheAccountsAndTheBlock) {
    // A scripted status of 0 leaves the decision to the account checks; another value is answered
    // instead of theirs, as the last case shows with a correct password and status 9.
    struct Case { const char* what; std::string block; uint32_t scripted; uint32_t status; };
    const Case cases[] = {
        {"visitor", LoginBlock(quotesim::kVisitorUser, quotesim::kVisitorPassword), 0, 0},
        {"test user", LoginBlock(quotesim::kTestUser, quotesim::kTestPassword), 0, 0},
        {"wrong password", LoginBlock(quotesim::kTestUser, "nope"), 0, 3},
        {"unknown user", LoginBlock("13999999999", "x"), 0, 1},
        {"disabled account", LoginBlock("13800000006", "disabled6"), 0, 6},
        {"short block", LoginBlock(quotesim::kTestUser, quotesim::kTestPassword, kLoginRequestSize - 1), 0, 0xFF},
        {"scripted refusal", LoginBlock(quotesim::kTestUser, quotesim::kTestPassword), 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every turn, so a case with 0 runs with no scripted status.
        server.SetLoginStatus(c.scripted);
        // A new connection for each case keeps one login from bearing on the next.
        RawClient client(server.port());
        tagFrameHeader header{};
        const std::string reply = client.Ask(cmd_userlogon, c.block, &header);
        ASSERT_EQ(reply.size(), kLoginReplySize);
        EXPECT_EQ(header.window, 0x42u) << "the requester's window is echoed";
        EXPECT_EQ(At<uint32_t>(reply, 0), c.status);
        EXPECT_EQ(At<uint32_t>(reply, 4), quotesim::kProgramVersion) << "a fresh terminal needs no upgrade";
        // The reply is packed: 521 and 525 are not multiples of four, so these fields cannot be
        // reached by indexing an array of integers.
        EXPECT_EQ(At<uint32_t>(reply, 521), quotesim::kUpdaterVersion);
        EXPECT_EQ(At<uint32_t>(reply, 525), quotesim::kDataVersion);
        // Ask returns once the answer is in, so the request is already in the log and is its last
        // entry.
        EXPECT_EQ(server.Received().back().payload, c.block) << "logged as received";
    }
    RawClient client(server.port());
    const std::string reply = client.Ask(cmd_userlogon, LoginBlock(quotesim::kTestUser, quotesim::kTestPassword));
    // The text starts at byte 308 and is read up to its terminating zero.
    EXPECT_EQ(std::string(reply.data() + 308), "level:2");
}

// The login, every keep-alive and every code list tell the same versions; a changed market moves
// in the next keep-alive and code list only.
TEST_F(QuoteSim, LoginKeepAliveAndCodeListsAgreeOnVersions) {
    RawClient client(server.port());
    const std::string login = client.Ask(cmd_userlogon, LoginBlock(quotesim::kVisitorUser, quotesim::kVisitorPassword));
    const std::string ping = client.Ask(cmd_activeping, std::string(4, '\0'));
    ASSERT_EQ(ping.size(), kActivePingReplySize);
    EXPECT_EQ(At<uint32_t>(ping, 0), quotesim::kProgramVersion);
    // 09:25 is 33900 seconds into the day; taking off 28800 for the eight hours to UTC leaves
    // 5100, so the expected stamp is 01:25 UTC on that date.
    EXPECT_EQ(At<uint32_t>(ping, 256), (uint32_t)(quorcivil::DaysFromDate(20261211) * 86400 + (9 * 3600 + 25 * 60) - 8 * 3600));
    codecclient::Client reader;
    for (uint8_t m = 0; m < 30; ++m) {
        SCOPED_TRACE((int)m);
        // The version table starts at byte 8 in the login reply but at byte 4 in the keep-alive:
        // market 3 is at 20 in one and at 16 in the other.
        const uint32_t version = At<uint32_t>(login, 8 + 4 * m);
        EXPECT_EQ(At<uint32_t>(ping, 4 + 4 * m), version);
        // The times follow the thirty versions, at 4 + 30 * 4 = 124. A market whose version is 0
        // compares 1 with 1, so its time is not checked.
        EXPECT_EQ(version ? At<uint32_t>(ping, 124 + 4 * m) : 1u, version ? 9 * 3600 + 25 * 60u : 1u);
        const std::string list = client.Ask(cmd_codelist, Bytes({{&m, 1}, {"\0\0\0\0", 4}}));
        codecclient::CodeListHead head;
        ASSERT_TRUE(reader.TakeCodeList(list, &head));
        // The first market number past the served ones is answered with an end marker instead of a
        // list. The loop checks this once and stops there.
        if (m >= quotesim::kServedMarkets) {
            EXPECT_EQ(head.market, quotesim::kNoMoreMarkets);
            EXPECT_EQ(version, 0u);
            break;
        }
        // The version is the trade date followed by two more digits: 2026121101 / 100 gives
        // 20261211.
        EXPECT_EQ(version / 100, 20261211u);
        EXPECT_EQ(head.version, version);
        EXPECT_EQ(head.count, U().Market(m).size());
        EXPECT_NE(At<uint32_t>(list, 14), 0u) << "a list the dispatcher accepts";
        EXPECT_EQ(list[1], 0) << "a full list";
        // Held: the head alone, with the count the terminal writes its cached records by.
        const std::string same = client.Ask(cmd_codelist, Bytes({{&m, 1}, {&version, 4}}));
        // The request names the version just received, so no records follow the head.
        EXPECT_EQ(same.size(), quotesim::kCodeListMinReply);
        EXPECT_EQ(At<uint32_t>(same, 10), head.count);
    }
    // The reader has kept the lists of all the served markets from the loop, so a record can be
    // looked up here without another request.
    const tagStockBaseIndex* gold = reader.Find(7, U().at((size_t)U().Find(7, "AUT+D")).listPos);
    ASSERT_NE(gold, nullptr);
    EXPECT_STREQ(gold->code, "AUT+D");
    EXPECT_EQ(gold->preClose, Snapshot(7, "AUT+D").preClose);

    // Both settings come before the next keep-alive, which is then compared with the one taken at
    // the start.
    server.ChangeMarketVersion(3);
    server.SetIncrementalCodeList(3, true);
    const std::string next = client.Ask(cmd_activeping, std::string(4, '\0'));
    for (int m = 0; m < 30; ++m)
        EXPECT_EQ(At<uint32_t>(next, 4 + 4 * m) != At<uint32_t>(ping, 4 + 4 * m), m == 3) << m;
    const uint8_t three = 3;
    // Market 3 is at 4 + 4 * 3 = 16. Its earlier version is sent as the one held, so it no longer
    // matches and the list is sent in full.
    const uint32_t old = At<uint32_t>(ping, 4 + 12);
    const std::string list = client.Ask(cmd_codelist, Bytes({{&three, 1}, {&old, 4}}));
    EXPECT_EQ(At<uint32_t>(list, 2), At<uint32_t>(next, 4 + 12));
    EXPECT_GT(list.size(), quotesim::kCodeListMinReply) << "a new version: the whole list";
    EXPECT_EQ(list[1], 1) << "the incremental flag a test asked for";
}

TEST_F(QuoteSim, StartUpDownloadsAndNothingNewOnceHeld) {
    RawClient client(server.port());
    // Last snapshots: the short form of every instrument of the market.
    uint8_t market = 7;
    // Eight zero bytes after the market say that nothing is held. The reply carries its own eight
    // bytes in the same place, and they are sent back further down.
    std::string head = client.Ask(cmd_marketall, Bytes({{&market, 1}, {"\0\0\0\0\0\0\0\0", 8}}));
    const uint32_t count = At<uint32_t>(head, 9);
    ASSERT_EQ(count, U().Market(7).size());
    EXPECT_GE(At<uint32_t>(head, 13), count);
    // Items start at byte 21 and have no length of their own: the reader returns how many bytes it
    // used, and that is the step to the next one.
    size_t at = 21;
    for (uint32_t k = 0; k < count; ++k) {
        tagMARKETDATABase s{};
        const int32_t n = unzip_marketdata_spohlc_bounded(reinterpret_cast<const unsigned char*>(head.data()) + at,
                                                          head.size() - at, &s);
        ASSERT_GT(n, 0) << k;
        // The k-th item belongs to the k-th instrument of the market, so the order is checked
        // along with the value.
        EXPECT_EQ(s.preClose, Snapshot(7, U().at(U().Market(7)[k]).code).preClose);
        at += (size_t)n;
    }
    // Landing exactly on the end shows that the count and the items agree and that nothing trails
    // them.
    EXPECT_EQ(at, head.size());
    // Bytes 1 to 8 of the first reply go back as what is held, which brings the shortest reply,
    // without items.
    const std::string held = client.Ask(cmd_marketall, Bytes({{&market, 1}, {head.data() + 1, 8}}));
    EXPECT_EQ(held.size(), quotesim::kLastMarketMinReply);
    market = 12;
    // The cast matters because char is signed on this platform: without it the byte would compare
    // as -12.
    EXPECT_EQ((uint8_t)client.Ask(cmd_marketall, Bytes({{&market, 1}, {"\0\0\0\0\0\0\0\0", 8}}))[0], 0xF4);

    // Master codes: two zlib parts of 127-byte records; the spelling at byte 45.
    const std::string master = client.Ask(cmd_mastercode, std::string(8, '\0'));
    // The head is 16 bytes: eight of versions, then the two packed lengths. The second part
    // therefore begins at 16 + length1.
    const uint32_t length1 = At<uint32_t>(master, 8), length2 = At<uint32_t>(master, 12);
    ASSERT_EQ(master.size(), 16 + length1 + length2);
    const std::string part1 = Inflate(master.substr(16, length1)), part2 = Inflate(master.substr(16 + length1));
    ASSERT_EQ((part1.size() + part2.size()) % 127, 0u);
    EXPECT_EQ((part1.size() + part2.size()) / 127, U().instruments().size());
    bool found = false;
    // The code at byte 10 is not enough to pick the record; the leading integer has to be 0 as
    // well.
    for (size_t r = 0; r < part1.size(); r += 127)
        if (std::string(&part1[r + 10]) == "000001" && At<int32_t>(part1, r) == 0) {
            found = true;
            EXPECT_EQ(std::string(&part1[r + 45]), "SZZS");
        }
    EXPECT_TRUE(found);
    // The first eight bytes of the reply are the versions of the two parts, and sending them back
    // leaves only the head.
    const std::string versions = master.substr(0, 8);
    EXPECT_EQ(client.Ask(cmd_mastercode, versions).size(), 16u) << "both parts held";

    // A four-byte version and a four-byte length come before the packed data, so it starts at byte
    // 8. With the version held, the length is 0.
    const std::string finance = client.Ask(cmd_financebase, std::string(4, '\0'));
    EXPECT_EQ(Inflate(finance.substr(8)).size() % 59, 0u);
    EXPECT_EQ(At<uint32_t>(client.Ask(cmd_financebase, finance.substr(0, 4)), 4), 0u);

    // Chunked kinds: a complete chain of whole records, one empty chunk once held.
    server.SetChunkRecords(400);
    // The last member builds the complete record set straight from the universe, which the joined
    // chunks are compared with.
    struct Kind { uint32_t command; size_t record; std::string (*all)(const quotesim::Universe&); };
    for (const Kind& kind : {Kind{cmd_stockseed, 39, quotesim::SeedRecords}, Kind{cmd_stockdividend, 55, quotesim::DividendRecords},
                             Kind{cmd_componentmember, 42, quotesim::ComponentRecords}}) {
        SCOPED_TRACE(kind.command);
        ASSERT_TRUE(client.SendFrame(kind.command, std::string(4, '\0')));
        // Byte 4 tells whether another chunk follows. The size is tested first, so a chunk too
        // short to hold the flag ends the chain instead of being read past its end.
        const auto chain = client.ReadChain(kind.command, [](const std::string& c) { return c.size() > 4 && c[4]; });
        std::string records;
        for (const std::string& chunk : chain) {
            // The head is a four-byte version, the flag and a four-byte length: 4 + 1 + 4 = 9.
            ASSERT_EQ(chunk.size(), 9 + At<uint32_t>(chunk, 5));
            // Each chunk is a zlib stream of its own and is unpacked separately, so no record may
            // be split between two chunks.
            const std::string raw = Inflate(chunk.substr(9));
            ASSERT_EQ(raw.size() % kind.record, 0u);
            // No chunk may unpack to more than 1 MiB. At 400 records a chunk even the 55-byte kind
            // gives only 22000 bytes.
            ASSERT_LE(raw.size(), 1048576u);
            records += raw;
        }
        // More than one chunk is required, or joining them would not be tested at all.
        EXPECT_GT(chain.size(), 1u);
        EXPECT_EQ(chain.back()[4], 0);
        EXPECT_EQ(records, kind.all(U()));
        // The version from the first chunk is sent back as the one held.
        ASSERT_TRUE(client.SendFrame(kind.command, chain.front().substr(0, 4)));
        const auto none = client.ReadChain(kind.command, [](const std::string& c) { return c.size() > 4 && c[4]; });
        ASSERT_EQ(none.size(), 1u);
        // Nine bytes are the head alone, with no packed data after it.
        EXPECT_EQ(none[0].size(), 9u);
    }
}

TEST_F(QuoteSim, ListPagesInEveryOrderTheListsAsk) {
    server.PublishStep(36000);   // 10:25: prices have moved
    RawClient client(server.port());
    struct Case { uint8_t list; uint8_t key; uint8_t direction; int type; };
    // List, key, direction and the instrument type the list must hold. Keys 3, 4 and 8 are checked
    // by value and key 0 by code where codes are numbers; for the others only the membership of
    // each entry is checked.
    const Case cases[] = {{0, 0, 1, 0}, {0, 1, 1, 0}, {0, 2, 1, 0}, {0, 3, 0, 0}, {0, 4, 1, 0}, {0, 8, 1, 0},
                          {0, 12, 1, 0}, {1, 2, 1, 3}, {2, 0, 1, 1}, {3, 0, 1, 2}, {4, 0, 1, 5}, {5, 9, 1, 6},
                          {8, 0, 1, 9}, {9, 0, 1, 10}, {10, 2, 0, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + "/" + std::to_string(c.key) + "/" + std::to_string(c.direction));
        std::string request(11, '\0');
        request[0] = (char)c.list, request[1] = (char)c.key, request[2] = (char)c.direction;
        const uint32_t rows = 10000;
        // The row count sits at byte 7, which is not aligned, so it is copied in. Bytes 3 to 6
        // stay zero.
        memcpy(&request[7], &rows, 4);
        const std::string page = client.Ask(cmd_listsort, request);
        ASSERT_GE(page.size(), 11u);
        EXPECT_EQ((uint8_t)page[0], c.list);
        const uint32_t n = At<uint32_t>(page, 3);
        // Lists 0 to 3 send codes as four-byte integers, the later ones as six characters. Ten
        // rows therefore make 11 + 40 = 51 bytes or 11 + 60 = 71.
        const size_t entry = c.list <= 3 ? 4 : 6;
        ASSERT_EQ(page.size(), 11 + n * entry);
        ASSERT_GT(n, 0u);
        std::vector<double> values;
        for (uint32_t k = 0; k < n; ++k) {
            char code[16] = {};
            // An integer has lost its leading zeros: 1 has to become 000001 before it can be
            // looked up.
            if (entry == 4) snprintf(code, sizeof code, "%06d", At<int32_t>(page, 11 + 4 * k));
            else memcpy(code, &page[11 + 6 * k], 6);
            int at = -1;
            // The same code can stand in two markets for different kinds of instrument, so a match
            // also needs the type of the list; otherwise the search goes on to the next market.
            for (int m = 0; m < quotesim::kServedMarkets && at < 0; ++m) {
                const int f = U().Find(m, code);
                if (f >= 0 && U().at((size_t)f).type == c.type) at = f;
            }
            ASSERT_GE(at, 0) << code << ": every entry names an instrument of the list's type";
            const tagMARKETDATABase s = Snapshot(U().at((size_t)at).market, code);
            // The value is the one the list was sorted by, for keys 3, 4 and 8; for any other key
            // it is the code read as a number.
            values.push_back(c.key == 3 ? s.last : c.key == 4 ? (double)s.volume : c.key == 8 ? (double)s.amount
                                                                                   : atof(code));
        }
        if (c.key == 3 || c.key == 4 || c.key == 8) {
            if (c.direction) {
                // Walking backwards and finding ascending order means the page descends. Equal
                // neighbours pass, so 9, 7, 7 is accepted.
                EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
            }
            else EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        }
        // These pages ascend although their requests carry direction 1, unlike the price, volume
        // and amount pages.
        if (c.key == 0 && entry == 4) {
            EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << "code order";
        }
    }
}

TEST_F(QuoteSim, MinuteDataWholeIncrementalPastAndForming) {
    // 600 units make a minute, so 35 minutes and a half after 09:25 is 10:00:30. The half minute
    // leaves the 10:00 bar unfinished.
    server.PublishStep(35 * 600 + 300);   // 10:00:30
    RawClient client(server.port());
    const quotesim::Instrument& in = U().at((size_t)U().Find(0, "600000"));
    // The date goes at byte 16, the number of slots already held at 20 and the incremental flag at
    // 28.
    auto ask = [&](int32_t date, int32_t held, uint8_t incremental) {
        std::string r = CodeRequest(0, "600000", 30);
        memcpy(&r[16], &date, 4);
        memcpy(&r[20], &held, 4);
        r[28] = (char)incremental;
        return client.Ask(cmd_minutedata, r);
    };
    struct Case { const char* what; int32_t date; int32_t held; uint8_t incremental; int32_t from; int32_t last; bool forming; };
    const int32_t yesterday = quotesim::PreviousTradeDate(20261211);
    // Slots 0 to 9 are the quiet minutes, 10 is 09:25, 11 is 09:30 and 41 is 10:00; 09:26 to 09:29
    // have no slot. A held count of 25 thus brings slots 25 to 41, seventeen bars.
    const Case cases[] = {
        // 09:15 .. 09:24 quiet, 09:25, 09:30 .. 10:00
        {"today whole", 20261211, 0, 0, 0, 10 + 1 + 30, true},
        {"today from a held count", 20261211, 25, 1, 25, 41, true},
        {"today from inside the quiet auction minutes", 20261211, 4, 1, 4, 41, true},
        {"the market's day as 0", 0, 0, 0, 0, 41, true},
        {"a past day", yesterday, 0, 0, 0, 252, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reply = ask(c.date, c.held, c.incremental);
        ASSERT_GE(reply.size(), 34u);
        // A request for date 0 comes back with the actual trade date filled in.
        EXPECT_EQ(At<int32_t>(reply, 16), c.date ? c.date : 20261211);
        EXPECT_EQ(At<int32_t>(reply, 20), c.from);
        EXPECT_EQ(reply[28] != 0, c.forming);
        // The length of the records stands at byte 30 and the records begin at 34.
        ASSERT_EQ(reply.size(), 34 + At<uint32_t>(reply, 30));
        size_t at = 34;
        int32_t expect = c.from;
        int64_t volume = 0;
        tagMinuteDataBase bar{};
        while (at < reply.size()) {
            // Both are reset for every record: each bar must decode from zeros without help from
            // the one before, and a slot the reader did not set would stay -1 and fail.
            bar = tagMinuteDataBase{};
            int32_t slot = -1;
            const int32_t n = unzip_minutedata_bounded(0, in.type, &bar, c.date ? c.date : 20261211, &slot,
                                                       reinterpret_cast<const unsigned char*>(reply.data()) + at,
                                                       reply.size() - at);
            ASSERT_GT(n, 0);
            // Slots have to rise by one from the first one asked for, so a gap or a repeat fails
            // here.
            ASSERT_EQ(slot, expect++);
            ASSERT_NE(bar.tradeDate, 0) << "no empty slot inside a day";
            if (slot < 10) {
                EXPECT_EQ(bar.volume, 0);
                EXPECT_EQ(bar.close, bar.refPrice) << "a quiet auction minute stands at the previous close";
            }
            volume += bar.volume;
            at += (size_t)n;
        }
        // The counter has already moved past the last bar, hence the minus one.
        EXPECT_EQ(expect - 1, c.last);
        // The bars of the past day are complete, so their volumes must add up to that of the daily
        // bar.
        if (c.date == yesterday) {
            EXPECT_EQ(volume, quotesim::DailyBar(in, yesterday).volume);
        }
        if (c.forming) {
            // After the loop the bar is the last one decoded, which is the forming minute; its
            // running day volume has to equal the snapshot's.
            EXPECT_EQ(bar.dayVolume, Snapshot(0, "600000").volume) << "the forming minute is today's now";
        }
    }
    EXPECT_EQ(At<uint32_t>(ask(20261213, 0, 0), 30), 0u) << "a Sunday has no minutes";
}

TEST_F(QuoteSim, PeriodMinutesOneAnswerPerDate) {
    RawClient client(server.port());
    std::string request = CodeRequest(3, "AU2606", 54);
    const int32_t dates[] = {20261210, 20261209, 20261206, 20261208};   // a Sunday among them
    // The dates start at byte 16 and their count is at 48, so the request has room for eight; here
    // four are used and the rest stay zero.
    memcpy(&request[16], dates, sizeof dates);
    const int32_t n = 4;
    memcpy(&request[48], &n, 4);
    request[52] = 1;
    // One request brings several frames, so it is sent and then read frame by frame instead of
    // through Ask.
    ASSERT_TRUE(client.SendFrame(cmd_period_minutedata, request));
    for (int32_t date : dates) {
        tagFrameHeader h{};
        std::string reply;
        ASSERT_TRUE(client.Read(&h, &reply));
        ASSERT_EQ(h.command, cmd_period_minutedata);
        // Answers follow the order of the request, which is deliberately not sorted: the 6th comes
        // before the 8th.
        EXPECT_EQ(At<int32_t>(reply, 16), date);
        const int32_t count = At<int32_t>(reply, 30);
        // A day without trading still gets its answer, with a count of 0, so the number of answers
        // equals the number of dates. A trading day fills all the slots of its market's layout.
        EXPECT_EQ(count, quotesim::IsTradeDate(date) ? quotesim::LayoutOf(3).slots : 0) << date;
    }
}

TEST_F(QuoteSim, BothMinuteAnswersGiveAPastDayTheSameRecords) {
    // The minute chart and the K-line keep their days in the same files: a day must come the
    // same way whichever of them asked for it.
    RawClient client(server.port());
    const int32_t yesterday = quotesim::PreviousTradeDate(20261211);
    // Two markets are taken so that the comparison does not rest on a single slot layout.
    for (auto [market, code] : {std::pair<uint8_t, const char*>{0, "600000"}, {3, "AU2606"}}) {
        SCOPED_TRACE(code);
        std::string minute = CodeRequest(market, code, 30);
        memcpy(&minute[16], &yesterday, 4);
        const std::string whole = client.Ask(cmd_minutedata, minute);
        std::string period = CodeRequest(market, code, 54);
        memcpy(&period[16], &yesterday, 4);
        // A single date is asked for, so exactly one period answer comes back and Ask can be used.
        const int32_t one = 1;
        memcpy(&period[48], &one, 4);
        period[52] = 1;
        const std::string days = client.Ask(cmd_period_minutedata, period);
        ASSERT_GE(whole.size(), 34u);
        ASSERT_GE(days.size(), 34u);
        EXPECT_EQ(At<int32_t>(days, 20), 0) << "from the day's first slot";
        EXPECT_EQ(At<int32_t>(days, 20), At<int32_t>(whole, 20));
        EXPECT_EQ(At<int32_t>(days, 30), quotesim::LayoutOf(market).slots);
        // Only the bytes from 34 on are compared, since the two heads need not be alike. The
        // packed records have to match byte for byte, not just decode to the same values.
        EXPECT_TRUE(days.compare(34, std::string::npos, whole, 34, std::string::npos) == 0) << "the same records";
    }
}

TEST_F(QuoteSim, TickHistoryBreadthAndSerialsRebuildTheSnapshot) {
    server.PublishStep(20 * 600);   // 09:45
    RawClient client(server.port());
    codecclient::Client reader;
    codecclient::CodeListHead head;
    uint8_t m = 0;
    // The tick readers below need the instrument's record, so the code list has to be fetched
    // first.
    ASSERT_TRUE(reader.TakeCodeList(client.Ask(cmd_codelist, Bytes({{&m, 1}, {"\0\0\0\0", 4}})), &head));
    const quotesim::Instrument& in = U().at((size_t)U().Find(0, "600000"));
    const tagStockBaseIndex* record = reader.Find(0, in.listPos);
    ASSERT_NE(record, nullptr);
    const tagMARKETDATABase now = Snapshot(0, "600000");

    // The last 100 ticks: a full snapshot, then updates on it.
    const std::string prev = client.Ask(cmd_marketprev100, CodeRequest(0, "600000", 16));
    // The length at byte 17 counts everything after the 21-byte head.
    ASSERT_EQ(prev.size(), 21 + At<uint32_t>(prev, 17));
    EXPECT_EQ(prev[16], 0);
    tagMARKETDATABase s{};
    size_t at = 21;
    int decoded = 0;
    while (at < prev.size()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(prev.data()) + at;
        // Only the first item stands alone. Each later one changes the snapshot built so far, so
        // all are decoded in order into the same variable.
        const int32_t n = decoded == 0 ? unzip_snapshot_client_bounded(20261211, p, prev.size() - at, &s, record)
                                       : unzip_snapshot_incre_bounded(20261211, p, prev.size() - at, &s, record, 1);
        ASSERT_GT(n, 0);
        at += (size_t)n, ++decoded;
    }
    EXPECT_EQ(decoded, 100);
    // Snapshot, updates and live market have to end at the same point: nothing has stepped the
    // market since the copy was taken.
    EXPECT_TRUE(codecclient::SameSnapshot(s, now, true));
    EXPECT_EQ(s.version, now.version);

    // Serial ticks from version 1 on a zero base, in several chunks, give the same.
    server.SetSerialChunkBytes(2000);
    std::string request = CodeRequest(0, "600000", 224);
    const int32_t from = 1;
    memcpy(&request[16], &from, 4);
    ASSERT_TRUE(client.SendFrame(cmd_marketserial, request));
    // The head is the 224-byte request and more, with the flag for a further chunk at 717, the
    // length at 718 and the ticks from 722.
    const auto chain = client.ReadChain(cmd_marketserial, [](const std::string& c) { return c.size() > 717 && c[717]; });
    ASSERT_GT(chain.size(), 1u);
    // One snapshot is carried through the whole chain: the first tick of a chunk builds on the
    // last tick of the chunk before it.
    tagMARKETDATABase t{};
    t.market = 0;
    for (const std::string& chunk : chain) {
        ASSERT_EQ(chunk.substr(0, 224), request);
        ASSERT_EQ(chunk.size(), 722 + At<uint32_t>(chunk, 718));
        for (size_t k = 722; k < chunk.size();) {
            const int32_t n = unzip_snapshot_incre_bounded(20261211, reinterpret_cast<const unsigned char*>(chunk.data()) + k,
                                                           chunk.size() - k, &t, record, 1);
            ASSERT_GT(n, 0);
            k += (size_t)n;
        }
    }
    EXPECT_TRUE(codecclient::SameSnapshot(t, now, true));
    EXPECT_EQ(t.version, now.version);
    const std::string minutes = client.Ask(cmd_minuteserial, CodeRequest(0, "600000", 226));
    // The 226-byte request, one byte and the four-byte length make 231.
    EXPECT_EQ(minutes.size(), 231 + At<uint32_t>(minutes, 227));

    // Breadth of an index over its members; an unknown index has no data.
    struct Case { const char* code; size_t members; };
    // A member count of 0 means that the expected number is counted below, from all the stocks of
    // market 0.
    for (const Case& c : {Case{"399300", 300}, Case{"000001", 0}, Case{"NOSUCH", 0}}) {
        const std::string b = client.Ask(cmd_marketbreadth, CodeRequest(0, c.code, 16));
        ASSERT_EQ(b.size(), 63u);
        EXPECT_EQ(std::string(&b[1]), c.code);
        // An unknown index still gets the full 63 bytes, with a zero at byte 16, so the other
        // fields are not looked at.
        if (std::string(c.code) == "NOSUCH") {
            EXPECT_EQ(At<int32_t>(b, 16), 0);
            continue;
        }
        // The three counts divide the members between them, so each member must fall into exactly
        // one and the sum is the membership.
        const int32_t total = At<int32_t>(b, 51) + At<int32_t>(b, 55) + At<int32_t>(b, 59);
        size_t expected = c.members;
        if (!expected)
            for (uint32_t i : U().Market(0)) expected += U().at(i).type == quotesim::kTypeStock;
        EXPECT_EQ((size_t)total, expected) << c.code;
        EXPECT_GT(At<int64_t>(b, 35), 0);
    }
}

// One request: the parts the server answers with, as (more flag, bars, first date).
struct DailyPart { int more; int32_t count; int32_t firstDate; };
// The request is 27 bytes: market at 0, code at 4, first date at 19. A failed send returns no
// parts, which the callers' size checks then catch.
std::vector<DailyPart> AskDaily(RawClient& client, uint32_t command, int32_t market, const char* code, int32_t from) {
    std::string request(27, '\0');
    memcpy(&request[0], &market, 4);
    strncpy(&request[4], code, 14);
    memcpy(&request[19], &from, 4);
    std::vector<DailyPart> parts;
    if (!client.SendFrame(command, request)) return parts;
    // The flag for a further part is the byte right after the returned request, at 27.
    for (const std::string& reply : client.ReadChain(command, [](const std::string& r) { return r.size() > 27 && r[27]; })) {
        EXPECT_EQ(reply.substr(0, 27), request) << "the request comes back ahead of every part";
        DailyPart part{reply[27], At<int32_t>(reply, 28), 0};
        // One bar more than counted, and a negative count taken as 0, so the buffer is never
        // empty.
        std::vector<tagHistoryData> bars((size_t)std::max(part.count, 0) + 1);
        if (part.count > 0) {
            const int type = quotesim::SharedUniverse().at((size_t)quotesim::FindInstrument((uint8_t)market, code)).type;
            // The reader has to use exactly the bytes after the 36-byte head; leftover or missing
            // data makes the two numbers differ.
            EXPECT_EQ(unzip_hisdata_bounded(type, bars.data(), part.count,
                                            reinterpret_cast<const unsigned char*>(reply.data()) + 36, reply.size() - 36),
                      (int32_t)(reply.size() - 36));
            part.firstDate = bars[0].date;
        }
        parts.push_back(part);
    }
    return parts;
}

TEST_F(QuoteSim, DailyHistoryInPartsFromTheRequestedDate) {
    RawClient client(server.port());
    server.SetDailyPartBars(700);
    const auto& bars = quotesim::DailyHistory((size_t)quotesim::FindInstrument(0, "600000"));
    for (uint32_t command : {cmd_historydata, cmd_historydata_nohwnd}) {
        auto parts = AskDaily(client, command, 0, "600000", 0);
        // The division rounds up: 1500 bars would need (1500 + 699) / 700 = 3 parts.
        ASSERT_EQ(parts.size(), (bars.size() + 699) / 700);
        int32_t total = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            // Every part but the last announces another one.
            EXPECT_EQ(parts[i].more, i + 1 < parts.size() ? 1 : 0) << i;
            // Part i starts at bar i * 700, so the parts join without a gap or an overlap.
            EXPECT_EQ(parts[i].firstDate, bars[i * 700].date) << i;
            total += parts[i].count;
        }
        EXPECT_EQ(total, (int32_t)bars.size()) << "up to the day before the market's trade date";
    }
    // The date of the fourth bar from the end: this command includes the bar of that date, while
    // the other one starts after it, hence 4 here and 3 below.
    auto parts = AskDaily(client, cmd_historydata, 0, "600000", bars[bars.size() - 4].date);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].count, 4) << "the chart's first wanted date and after";
    parts = AskDaily(client, cmd_historydata_nohwnd, 0, "600000", bars[bars.size() - 4].date);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].count, 3) << "the store's last held date is not sent again";
    // Two ways to have nothing to send: a code that is not listed, and a date after the last bar.
    for (const char* code : {"NOSUCH", "600000"}) {
        parts = AskDaily(client, cmd_historydata, 0, code, code[0] == 'N' ? 0 : bars.back().date + 1);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].count, 0) << "one empty last part";
        EXPECT_EQ(parts[0].more, 0);
    }
}

TEST_F(QuoteSim, SignUpAndPasswordResetAgainstTheUserTable) {
    RawClient client(server.port());
    const char* phone = "13912345678";
    // An empty code request gives sixteen zeros, and the phone number replaces the first eleven,
    // so the size stays 16 and the text stays terminated.
    std::string code = client.Ask(cmd_verifycode_request, CodeRequest(0, "", 16).replace(0, strlen(phone), phone));
    ASSERT_EQ(code.size(), kLoginReplySize);
    EXPECT_EQ(code[0], 0);
    // The text at byte 17 has to be the code the server keeps for this phone.
    EXPECT_EQ(std::string(&code[17]), server.VerificationCode(phone));
    EXPECT_EQ(strlen(&code[17]), 6u);
    EXPECT_EQ(client.Ask(cmd_verifycode_request, std::string("12ab") + std::string(12, '\0'))[0], 1) << "not a phone number";

    // Each helper returns the status in the first four bytes. Here the phone is at 0 and the
    // password at 16.
    auto submit = [&](const char* password) {
        std::string r(412, '\0');
        strcpy(&r[0], phone);
        strcpy(&r[16], password);
        return At<uint32_t>(client.Ask(cmd_accountsubmit, r), 0);
    };
    // The reset block has its own layout, with the new password at byte 48.
    auto reset = [&](const char* who, const char* password) {
        std::string r(81, '\0');
        strcpy(&r[0], who);
        strcpy(&r[48], password);
        return At<uint32_t>(client.Ask(cmd_verifycode_check, r), 0);
    };
    auto login = [&](const char* password) {
        return At<uint32_t>(client.Ask(cmd_userlogon, LoginBlock(phone, password)), 0);
    };
    // The steps build on each other: the first submission creates the account, the second finds it
    // taken, and after the reset the old password gives 3 while the new one gives 0.
    EXPECT_EQ(submit("secret1"), 0u);
    EXPECT_TRUE(server.HasUser(phone));
    EXPECT_EQ(submit("secret1"), 2u) << "the account exists";
    EXPECT_EQ(login("secret1"), 0u);
    EXPECT_EQ(reset(phone, "secret2"), 0u);
    EXPECT_EQ(login("secret1"), 3u);
    EXPECT_EQ(login("secret2"), 0u);
    EXPECT_EQ(reset("13700000000", "x12345"), 1u) << "no such account";
}

TEST_F(QuoteSim, NoUpgradeByDefaultAndAnOfferedOneInChunks) {
    RawClient client(server.port());
    EXPECT_EQ(At<uint32_t>(client.Ask(cmd_upgradeinfo, std::string(4, '\0')), 0), 0u);
    // With chunks of ten bytes the 41 bytes arrive as 10, 10, 10, 10 and 1, so the last chunk is a
    // partial one.
    const std::string contents = "a small upgrade file, 41 bytes long......";
    server.OfferUpgrade(2, quotesim::kUpdaterVersion, {{"corvane.exe", contents}});
    server.SetFileChunkBytes(10);
    // The offered version takes the place of the usual program version at byte 4 of the login
    // reply.
    EXPECT_EQ(At<uint32_t>(client.Ask(cmd_userlogon, LoginBlock(quotesim::kVisitorUser, quotesim::kVisitorPassword)), 4), 2u);
    const std::string list = client.Ask(cmd_upgradeinfo, std::string(4, '\0'));
    const std::string text = list.substr(4, At<uint32_t>(list, 0));
    // One file makes one entry of four fields: three commas, and a semicolon at the end.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 3) << text;
    EXPECT_NE(text.find(",2,corvane.exe;"), std::string::npos) << text;
    std::string name(128, '\0');
    strcpy(&name[0], "corvane.exe");
    ASSERT_TRUE(client.SendFrame(cmd_filedown, name));
    std::string file;
    // Byte 140 tells whether more follows, and the data starts after a head of 145 bytes.
    for (const std::string& chunk : client.ReadChain(cmd_filedown, [](const std::string& c) { return c.size() > 140 && c[140]; })) {
        EXPECT_EQ(At<uint32_t>(chunk, 0), 0u);
        EXPECT_EQ(At<uint32_t>(chunk, 132), contents.size());
        // The size gathered so far is taken before the chunk is added, so it has to equal the
        // chunk's offset: 0, 10, 20, 30, 40.
        EXPECT_EQ(At<uint32_t>(chunk, 136), file.size()) << "chunks in order";
        file += chunk.substr(145, At<uint32_t>(chunk, 141));
    }
    EXPECT_EQ(file, contents);
    strcpy(&name[0], "missing.dll");
    // A file that was not offered is reported in the status, which is 0 for a good chunk.
    EXPECT_EQ(At<uint32_t>(client.Ask(cmd_filedown, name), 0), 8u);
}

TEST_F(QuoteSim, ScriptedMalformedAndFailedAnswers) {
    RawClient client(server.port());
    const uint8_t m = 7;
    const std::string request = Bytes({{&m, 1}, {"\0\0\0\0", 4}});
    // The regular answer is kept as the measure for the altered ones, and the same request is sent
    // each time.
    const std::string good = client.Ask(cmd_codelist, request);
    struct Case { quotesim::Malformed how; };
    server.SetMalformed(cmd_codelist, quotesim::Malformed::kTruncated);
    EXPECT_EQ(client.Ask(cmd_codelist, request).size(), good.size() / 2);
    server.SetMalformed(cmd_codelist, quotesim::Malformed::kInflatedCount);
    // The record count at byte 10 is replaced by the largest signed 32-bit value.
    EXPECT_EQ(At<uint32_t>(client.Ask(cmd_codelist, request), 10), 0x7FFFFFFFu);
    server.SetMalformed(cmd_codelist, quotesim::Malformed::kForeignWindow);
    tagFrameHeader header{};
    // The payload is untouched in this case; only the window in the frame header differs.
    EXPECT_EQ(client.Ask(cmd_codelist, request, &header), good);
    EXPECT_EQ(header.window, quotesim::kForeignWindow);
    // The alteration is taken off first, so that the missing answer comes from the failed command
    // alone.
    server.SetMalformed(cmd_codelist, quotesim::Malformed::kNone);
    server.FailCommand(cmd_codelist, true);
    ASSERT_TRUE(client.SendFrame(cmd_codelist, request));
    // Silence is shown without waiting for a timeout: a keep-alive follows on the same connection,
    // and the first frame to come back must be its answer.
    ASSERT_TRUE(client.SendFrame(cmd_activeping, std::string(4, '\0')));
    std::string reply;
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_activeping) << "the failed command got no answer";
}

// Pushes go to each terminal for what it subscribed, ticks and minutes apart.
TEST_F(QuoteSim, PushesOnlyWhatEachTerminalSubscribed) {
    RawClient a(server.port()), b(server.port());
    // A client can be connected before the server counts its session, so the test waits until both
    // are open.
    ASSERT_TRUE(server.WaitForOpenSessions(2));
    EXPECT_EQ(server.PublishStep(600), 0) << "nothing subscribed, nothing pushed";
    EXPECT_EQ(server.LastPushSent().time_since_epoch().count(), 0) << "no push was sent yet";
    codecclient::Client reader;
    // The lists of the three markets come first, because the reader needs their records to decode
    // ticks and minutes.
    for (uint8_t m : {0, 7, 8}) {
        codecclient::CodeListHead head;
        ASSERT_TRUE(reader.TakeCodeList(a.Ask(cmd_codelist, Bytes({{&m, 1}, {"\0\0\0\0", 4}})), &head));
    }
    std::string answer = a.Ask(cmd_marketsubscribe, TickBatch({Item(7, "AUT+D"), Item(0, "600000"), Item(7, "NOT-LISTED")}));
    std::vector<codecclient::Key> keys;
    ASSERT_TRUE(reader.TakeTicks(answer, 4, true, &keys));
    // Three items were asked for and two came back: the unlisted code is left out of the answer,
    // yet it stays in the subscription set checked below.
    EXPECT_EQ(At<uint32_t>(answer, 0), 2u);
    EXPECT_EQ(keys.size(), 2u);
    answer = b.Ask(cmd_minutesubscribe, MinuteBatch({Item(8, "XAGUSD")}));
    keys.clear();
    ASSERT_TRUE(reader.TakeMinutes(answer, 4, &keys));
    EXPECT_EQ(server.TickSubscriptions(), (std::set<std::string>{"7_AUT+D", "0_600000", "7_NOT-LISTED"}));
    EXPECT_EQ(server.MinuteSubscriptions(), (std::set<std::string>{"8_XAGUSD"}));

    // Times are taken on both sides of the step, so that the recorded send time can be held
    // between them.
    const auto called = std::chrono::steady_clock::now();
    EXPECT_EQ(server.PublishStep(6000), 2) << "ten minutes: one tick push to a, one minute push to b";
    const auto returned = std::chrono::steady_clock::now();
    EXPECT_GE(server.LastPushSent(), called) << "the pushes went out during the step";
    EXPECT_LE(server.LastPushSent(), returned);
    tagFrameHeader header{};
    std::string push;
    ASSERT_TRUE(a.Read(&header, &push));
    ASSERT_EQ(header.command, cmd_publishmarket);
    keys.clear();
    ASSERT_TRUE(reader.TakeTicks(push, 0, false, &keys));
    // A push can hold several ticks of one instrument, so the keys are reduced to distinct ones
    // before counting.
    std::set<codecclient::Key> seen(keys.begin(), keys.end());
    EXPECT_EQ(seen.size(), 2u);
    for (const char* code : {"AUT+D", "600000"}) {
        // The two codes differ in their first letter, which is enough to pick the market.
        const int market = code[0] == 'A' ? 7 : 0;
        const tagMARKETDATABase now = Snapshot(market, code);
        const auto& held = reader.snapshots[{market, U().at((size_t)U().Find(market, code)).listPos}];
        EXPECT_TRUE(codecclient::SameSnapshot(held, now, true)) << code;
        EXPECT_EQ(held.version, now.version) << code << ": every tick arrived";
    }
    ASSERT_TRUE(b.Read(&header, &push));
    EXPECT_EQ(header.command, cmd_publishminute);
    keys.clear();
    ASSERT_TRUE(reader.TakeMinutes(push, 0, &keys));
    EXPECT_GT(keys.size(), 1u) << "closed minutes and the forming one";

    // Unsubscribing is not answered.
    ASSERT_TRUE(a.SendFrame(cmd_marketsubscribe,
                            TickBatch({Item(7, "AUT+D", kSubscribeActionRemove), Item(0, "600000", kSubscribeActionRemove)})));
    // The session handles frames in order: once the keep-alive is answered, so is the batch.
    ASSERT_FALSE(a.Ask(cmd_activeping, std::string(4, '\0')).empty());
    // The unlisted code was not in the removal batch, so it is still there; with no listed
    // instrument left, it brings no tick push.
    EXPECT_EQ(server.TickSubscriptions(), (std::set<std::string>{"7_NOT-LISTED"}));
    EXPECT_EQ(server.PublishStep(600), 1) << "only b's minutes";
}

TEST_F(QuoteSim, HostileClientFramesEndTheSession) {
    struct Case { const char* what; tagFrameHeader header; };
    // Each case puts one length a single byte over the limit of 16 << 20 = 16777216. In the second
    // the raw length is small, so both fields have to be checked.
    const Case cases[] = {
        {"raw length over 16 MiB", {cmd_listsort, (16u << 20) + 1, 0, 0}},
        {"packed length over 16 MiB", {cmd_listsort, 10, (16u << 20) + 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(server.port());
        // Waiting for one open session first makes the later wait for none mean that the session
        // ended, not that it had yet to begin.
        ASSERT_TRUE(server.WaitForOpenSessions(1));
        // Only the header is sent, so the server has to refuse it before any body arrives.
        ASSERT_TRUE(client.Send(std::string(reinterpret_cast<const char*>(&c.header), sizeof c.header)));
        EXPECT_TRUE(server.WaitForOpenSessions(0));
        tagFrameHeader header;
        std::string reply;
        EXPECT_FALSE(client.Read(&header, &reply)) << "closed";
    }
    // Neither header got as far as the log of received frames.
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(QuoteSim, KickAndScriptedReplyWindow) {
    RawClient client(server.port());
    // Kick returns how many sessions it ended, so the session has to be open before it is called.
    ASSERT_TRUE(server.WaitForOpenSessions(1));
    // The scripted window takes the place of the echoed one in the reply header.
    server.SetReplyWindow(0xDEAD);
    tagFrameHeader header;
    ASSERT_FALSE(client.Ask(cmd_activeping, std::string(4, '\0'), &header).empty());
    EXPECT_EQ(header.window, 0xDEADu);
    EXPECT_EQ(server.Kick(), 1);
    std::string reply;
    // This frame answers no request, so it is read directly, and it has a header but no payload.
    ASSERT_TRUE(client.Read(&header, &reply));
    EXPECT_EQ(header.command, cmd_session_end);
    EXPECT_EQ(header.length, 0u);
}

}  // namespace
