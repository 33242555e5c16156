// quotesim with the codec payloads behind the terminal's connection: a real loopback connection,
// the communication thread and its window messages, then the payloads decoded as the terminal
// decodes them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec_client.h"
#include "codec_payloads.h"
#include "commtest.h"
#include "quorcommands.h"
#include "quormemoryfactory.h"
#include "quorsocketcomm.h"
#include "quotesim.h"
#include "testkit.h"

namespace {

// The payload of the first WM_SOCKET_DATA of `command` that `window` received.
bool TakeData(testkit::RecorderWindow& window, WPARAM command, std::string* payload) {
    const bool arrived = testkit::PumpUntil([&] {
        for (const auto& m : window.messages())
            if (m.msg == WM_SOCKET_DATA && m.wParam == command) return true;
        return false;
    }, 10000);
    if (!arrived) return false;
    for (const auto& m : window.messages())
        if (m.msg == WM_SOCKET_DATA && m.wParam == command) {
            const char* block = reinterpret_cast<const char*>(m.lParam);
            payload->assign(block, (size_t)quor_memory_size(block));
            return true;
        }
    return false;
}

void ReleaseBlocks(testkit::RecorderWindow& window) {
    for (const auto& m : window.messages())
        if (m.msg == WM_SOCKET_DATA) {
            char* block = reinterpret_cast<char*>(m.lParam);
            quor_memory_release(block);
        }
    window.Clear();
}

class CodecEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(commtest::ConnectAndLogin(connection, commtest::DirectTo(server.port())));
        quorMainFrameSocketComm(main.hwnd());
        ASSERT_EQ(quorSocketInit(&connection), 1);
    }
    void TearDown() override {
        quorSocketExit();
        quorMainFrameSocketComm(nullptr);
        testkit::PumpPending();
        ReleaseBlocks(main);
        ReleaseBlocks(store);
    }

    commtest::WinSock winsock;
    quotesim::CodecPayloadProvider payloads;
    quotesim::Server server{&payloads};
    quorSocket connection;
    testkit::RecorderWindow main;    // takes window-0 frames: answers to subscriptions, pushes
    testkit::RecorderWindow store;   // asks for the code list
};

TEST_F(CodecEndToEnd, CodeListThenSubscriptionThenPushedTicksDecode) {
    codecclient::Client client;

    // The code list of the precious-metal spot market, asked for as at start-up.
    char request[5] = {7, 0, 0, 0, 0};
    ASSERT_EQ(quorSocketRequest(store.hwnd(), cmd_codelist, request, sizeof request, 0), 1);
    std::string reply;
    ASSERT_TRUE(TakeData(store, cmd_codelist, &reply));
    codecclient::CodeListHead head;
    ASSERT_TRUE(client.TakeCodeList(reply, &head));
    EXPECT_EQ(head.market, 7);
    ASSERT_EQ(head.count, quotesim::MarketMembers(7).size());
    const int gold = quotesim::FindInstrument(7, "AUT+D");
    ASSERT_GE(gold, 0);
    const tagStockBaseIndex goldRecord = quotesim::InstrumentRecord((size_t)gold);
    const tagStockBaseIndex* listed = client.Find(7, goldRecord.listPos);
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed->code, "AUT+D");

    // Subscribe to two of its instruments; the full snapshots come back to the main frame.
    tagSubscribeItem items[2] = {};
    items[0].market = items[1].market = 7;
    items[0].action = items[1].action = kSubscribeActionAdd;
    strcpy(items[0].code, "AUT+D");
    strcpy(items[1].code, "AGT+D");
    std::string batch(4, '\0');
    const int32_t n = 2;
    memcpy(&batch[0], &n, 4);
    batch.append(reinterpret_cast<const char*>(items), sizeof items);
    ASSERT_EQ(quorSocketRequest(main.hwnd(), cmd_marketsubscribe, &batch[0], (unsigned long)batch.size(), 0), 1);
    std::string snapshots;
    ASSERT_TRUE(TakeData(main, cmd_marketsubscribe, &snapshots));
    std::vector<codecclient::Key> keys;
    ASSERT_TRUE(client.TakeTicks(snapshots, 4, true, &keys));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(server.TickSubscriptions().count("7_AUT+D"), 1u);

    // The market moves: the push reaches the main frame and its items bring the snapshots to
    // the model's state. The test drives the steps, so the model is not moving while it reads.
    ASSERT_GE(server.PublishStep(50), 1);
    std::string push;
    ASSERT_TRUE(TakeData(main, cmd_publishmarket, &push));
    keys.clear();
    ASSERT_TRUE(client.TakeTicks(push, 0, false, &keys));
    ASSERT_EQ(keys.size(), 2u);
    quotesim::MarketModel expected;
    expected.Step(50);
    const tagMARKETDATABase& now = client.snapshots[{7, goldRecord.listPos}];
    EXPECT_TRUE(codecclient::SameSnapshot(now, expected.Snapshot((size_t)gold), true));
    EXPECT_EQ(now.version, 2) << "the snapshot's version 1 plus the counted increment";
}

}  // namespace
