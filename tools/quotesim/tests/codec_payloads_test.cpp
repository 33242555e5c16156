// The codec payload provider: every payload it builds is taken apart with the codec's bounded
// readers, as the terminal reads it, and must give back the market model's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "codec_client.h"
#include "codec_payloads.h"

using codecclient::Client;
using codecclient::Key;
using codecclient::U32;

namespace {

tagSubscribeItem Item(uint8_t market, const char* code, uint8_t action = kSubscribeActionAdd) {
    tagSubscribeItem item = {};
    item.market = market;
    item.action = action;
    strncpy(item.code, code, sizeof item.code - 1);
    return item;
}

std::vector<tagSubscribeItem> EveryInstrument() {
    std::vector<tagSubscribeItem> items;
    for (const quotesim::Instrument& in : quotesim::Instruments()) items.push_back(Item(in.market, in.code));
    return items;
}

Key KeyOf(size_t index) {
    const tagStockBaseIndex r = quotesim::InstrumentRecord(index);
    return {StockMarket(r), r.listPos};
}

class CodecPayloads : public ::testing::Test {
protected:
    // The client holds every market's code list, as after the start-up download.
    void SetUp() override {
        for (uint8_t m = 0; m <= kZipMaxMarket; ++m) {
            codecclient::CodeListHead head;
            ASSERT_TRUE(client.TakeCodeList(provider.CodeList(model, m, 0), &head)) << "market " << (int)m;
            if (head.market == quotesim::kCodeListEndMarket) break;
        }
        for (int i = 0; i < 7; ++i) model.Step(30);   // prices, volumes and books away from their start
    }

    quotesim::MarketModel model;
    quotesim::CodecPayloadProvider provider;
    Client client;
};

TEST_F(CodecPayloads, CodeListsCarryEveryInstrumentOnce) {
    const auto& set = quotesim::Instruments();
    std::set<uint8_t> markets;
    for (const auto& in : set) markets.insert(in.market);
    const uint8_t last = *markets.rbegin();

    for (uint8_t m = 0; m <= 30; ++m) {
        SCOPED_TRACE(m);
        const std::string reply = provider.CodeList(model, m, 0);
        Client fresh;
        codecclient::CodeListHead head;
        ASSERT_TRUE(fresh.TakeCodeList(reply, &head));
        if (m > last) {   // past the last market: the end mark, head only
            EXPECT_EQ(head.market, quotesim::kCodeListEndMarket);
            EXPECT_EQ(reply.size(), quotesim::kCodeListMinReply);
            continue;
        }
        EXPECT_EQ(head.market, m);
        EXPECT_EQ((int32_t)head.version, quotesim::CodeListVersion(model));
        EXPECT_EQ(head.count, quotesim::MarketMembers(m).size());
        EXPECT_GT(head.capacity, head.count) << "room for symbols the client adds";
        EXPECT_EQ(reply[1], 0);
        EXPECT_EQ(U32(reply, 14), 0u);
        if (!head.count) {
            EXPECT_EQ(reply.size(), quotesim::kCodeListMinReply);
        }
    }

    // Every instrument reads back byte for byte as the server's record (wide texts included,
    // which the reader converts from the ANSI name), at its position in a list in code order.
    for (size_t i = 0; i < set.size(); ++i) {
        SCOPED_TRACE(set[i].code);
        const tagStockBaseIndex want = quotesim::InstrumentRecord(i);
        const tagStockBaseIndex* got = client.Find(set[i].market, want.listPos);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(memcmp(got, &want, sizeof want), 0);
        EXPECT_STREQ(got->code, set[i].code);
        wchar_t name[21];
        memcpy(name, reinterpret_cast<const uint8_t*>(got) + offsetof(tagStockBaseIndex, wname), sizeof name);
        EXPECT_EQ(std::wstring(name), std::wstring(set[i].name));
        if (set[i].index) {
            EXPECT_EQ(StockType(*got), quotesim::kTypeIndex);
        }
        EXPECT_EQ(StockPriceDecimals(*got), set[i].decimals);
    }
    for (const auto& m : markets) {
        const auto members = quotesim::MarketMembers(m);
        for (size_t k = 1; k < members.size(); ++k)
            EXPECT_LT(strcmp(set[members[k - 1]].code, set[members[k]].code), 0) << "market " << (int)m;
    }
    EXPECT_EQ(client.instruments.size(), set.size());
}

TEST_F(CodecPayloads, SnapshotsAnswerTheKnownSubscriptionsOnly) {
    std::vector<tagSubscribeItem> items = EveryInstrument();
    items.push_back(Item(0, "999999"));                               // in no code list
    items.push_back(Item(7, "AUT+D", kSubscribeActionRemove));        // not a subscription
    const std::string reply = provider.TickSnapshots(model, items);

    const size_t known = quotesim::Instruments().size();
    ASSERT_GE(reply.size(), quotesim::kBatchHeadSize);
    EXPECT_EQ(U32(reply, 0), known);
    std::vector<Key> keys;
    ASSERT_TRUE(client.TakeTicks(reply, 4, true, &keys));
    ASSERT_EQ(keys.size(), known);
    for (size_t i = 0; i < known; ++i) {
        SCOPED_TRACE(quotesim::Instruments()[i].code);
        EXPECT_EQ(keys[i], KeyOf(i));
        EXPECT_TRUE(codecclient::SameSnapshot(client.snapshots[keys[i]], model.Snapshot(i), true));
    }
    EXPECT_EQ(provider.TickSnapshots(model, {Item(0, "999999")}), "") << "nothing to answer: no reply";
}

TEST_F(CodecPayloads, IncrementsKeepTheClientInStepWithTheModel) {
    std::vector<Key> keys;
    ASSERT_TRUE(client.TakeTicks(provider.TickSnapshots(model, EveryInstrument()), 4, true, &keys));
    std::vector<size_t> all;
    for (size_t i = 0; i < quotesim::Instruments().size(); ++i) all.push_back(i);

    // Steps of the stock shorthand, of other lengths, and across minutes; some steps push only
    // part of the set, so the next increment of the rest spans several steps.
    const int32_t steps[] = {30, 30, 10, 50, 600, 7, 30, 1200};
    for (size_t s = 0; s < sizeof steps / sizeof *steps; ++s) {
        SCOPED_TRACE(s);
        model.Step(steps[s]);
        std::vector<size_t> pushed;
        for (size_t i : all)
            if (s % 3 != 1 || i % 2 == 0) pushed.push_back(i);
        const std::string push = provider.TickIncrement(model, pushed);
        std::vector<Key> got;
        ASSERT_TRUE(client.TakeTicks(push, 0, false, &got));
        ASSERT_EQ(got.size(), pushed.size());
        for (size_t k = 0; k < pushed.size(); ++k) {
            SCOPED_TRACE(quotesim::Instruments()[pushed[k]].code);
            EXPECT_EQ(got[k], KeyOf(pushed[k]));
            EXPECT_TRUE(codecclient::SameSnapshot(client.snapshots[got[k]], model.Snapshot(pushed[k]), true));
        }
    }
    EXPECT_EQ(provider.TickIncrement(model, {}), "");
}

TEST_F(CodecPayloads, MinuteBarsAndUpdatesDecodeToTheModelsBars) {
    const auto& set = quotesim::Instruments();
    std::vector<tagSubscribeItem> items = EveryInstrument();
    items.push_back(Item(1, "123456"));
    const std::string reply = provider.MinuteBars(model, items);
    ASSERT_GE(reply.size(), quotesim::kBatchHeadSize);
    EXPECT_EQ(U32(reply, 0), set.size());
    std::vector<Key> keys;
    ASSERT_TRUE(client.TakeMinutes(reply, 4, &keys));
    ASSERT_EQ(keys.size(), set.size());
    for (size_t i = 0; i < set.size(); ++i) {
        SCOPED_TRACE(set[i].code);
        EXPECT_EQ(keys[i], KeyOf(i));
        EXPECT_TRUE(codecclient::SameMinute(client.minutes[keys[i]], model.Minute(i), !set[i].index));
        EXPECT_EQ(client.minuteIndexes[keys[i]], quotesim::MinuteIndexOf(model.Minute(i)));
    }

    // Updates within a minute and into the next ones.
    std::vector<size_t> some = {0, 3, 5, 10, 12};
    for (int32_t step : {30, 600, 30, 1800}) {
        SCOPED_TRACE(step);
        model.Step(step);
        std::vector<Key> got;
        ASSERT_TRUE(client.TakeMinutes(provider.MinuteIncrement(model, some), 0, &got));
        ASSERT_EQ(got.size(), some.size());
        for (size_t k = 0; k < some.size(); ++k) {
            EXPECT_EQ(got[k], KeyOf(some[k]));
            EXPECT_TRUE(codecclient::SameMinute(client.minutes[got[k]], model.Minute(some[k]), !set[some[k]].index));
            EXPECT_EQ(client.minuteIndexes[got[k]], quotesim::MinuteIndexOf(model.Minute(some[k])));
        }
    }
    EXPECT_GT(client.minuteIndexes[KeyOf(0)], 0) << "the minute slot moved on";
}

TEST_F(CodecPayloads, DailyBarsDecodeToTheServersHistory) {
    for (size_t i : {size_t(0), quotesim::Instruments().size() - 1}) {
        const auto& history = quotesim::DailyHistory(i);
        ASSERT_FALSE(history.empty());
        std::vector<tagHistoryData> part(history.end() - std::min<size_t>(history.size(), 250), history.end());
        const std::string packed = provider.DailyBars(i, part);
        ASSERT_FALSE(packed.empty());
        std::vector<tagHistoryData> got(part.size() + 1);
        const int type = StockType(quotesim::InstrumentRecord(i));
        ASSERT_EQ(unzip_hisdata_bounded(type, got.data(), (int32_t)part.size(),
                                        reinterpret_cast<const unsigned char*>(packed.data()), packed.size()),
                  (int32_t)packed.size());
        for (size_t k = 0; k < part.size(); ++k) {
            EXPECT_EQ(got[k].date, part[k].date);
            EXPECT_EQ(got[k].close, part[k].close);
            EXPECT_EQ(got[k].high, part[k].high);
            EXPECT_EQ(got[k].volume, part[k].volume);
        }
    }
    EXPECT_EQ(provider.DailyBars(quotesim::Instruments().size(), {tagHistoryData{}}), "");
}

}  // namespace
