// The market's records survive the codec: every instrument's full snapshot and minute bar, packed
// by quotesim, unpacks with the terminal's bounded readers to what the market holds.
#include <gtest/gtest.h>

#include "codec_client.h"
#include "codec_payloads.h"
#include "quotesim.h"

namespace {

// Each market's code list is taken before its ticks and minutes, so that the client has the
// instrument records by the time the packed items are decoded.
TEST(CodecPayloads, EverySnapshotAndMinuteOfEveryMarketDecodes) {
    const quotesim::Universe& u = quotesim::SharedUniverse();
    // The clock counts tenths of a second: 36000 make an hour, so two hours are added to 09:25.
    quotesim::MarketModel model(u, quotesim::OpeningAuction(20261211) + 2 * 36000);   // 11:25
    codecclient::Client client;
    for (int m = 0; m < quotesim::kServedMarkets; ++m) {
        codecclient::CodeListHead head;
        ASSERT_TRUE(client.TakeCodeList(quotesim::CodeListReply(model, m, 0, false), &head)) << m;
        std::string ticks, minutes;
        // Snapshots and minute bars are gathered in one pass, then each set goes as a single
        // answer whose count is the size of the market.
        for (uint32_t i : u.Market(m)) {
            ticks += quotesim::FullSnapshotItem(model, i);
            minutes += quotesim::MinuteItem(u.at(i), model.Day(i).minute(), model.Day(i).minuteSlot());
        }
        std::vector<codecclient::Key> keys;
        ASSERT_TRUE(client.TakeTicks(quotesim::SubscriptionAnswer((uint32_t)u.Market(m).size(), ticks), 4, true, &keys)) << m;
        ASSERT_EQ(keys.size(), u.Market(m).size());
        keys.clear();
        ASSERT_TRUE(client.TakeMinutes(quotesim::SubscriptionAnswer((uint32_t)u.Market(m).size(), minutes), 4, &keys)) << m;
        for (uint32_t i : u.Market(m)) {
            // Items are keyed by market and list position, the same pair under which the client
            // stores what it decodes.
            const codecclient::Key key{m, u.at(i).listPos};
            SCOPED_TRACE(u.at(i).code);
            ASSERT_TRUE(codecclient::SameSnapshot(client.snapshots[key], model.Day(i).snapshot(), true));
            // The version is checked on its own, beside the comparison of the values.
            ASSERT_EQ(client.snapshots[key].version, model.Day(i).snapshot().version);
            ASSERT_TRUE(codecclient::SameMinute(client.minutes[key], model.Day(i).minute(), u.at(i).type != 3 && m != 8));
            ASSERT_EQ(client.minuteIndexes[key], model.Day(i).minuteSlot());
        }
    }
}

}  // namespace
