// quotesim behind the terminal's own connection: a real loopback connection, the communication
// thread and its window messages, the payloads decoded as the terminal decodes them, and a market
// whose version moves showing in the next keep-alive the thread sends.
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

// The payload of the `nth` WM_SOCKET_DATA of `command` that `window` received.
bool TakeData(testkit::RecorderWindow& window, WPARAM command, std::string* payload, size_t nth = 0) {
    // Rebuilt on every poll, because pumping lets the window record more messages. The list keeps
    // arrival order, so nth counts from zero among the messages of this one command.
    auto matching = [&] {
        std::vector<const char*> blocks;
        for (const auto& m : window.messages())
            if (m.msg == WM_SOCKET_DATA && m.wParam == command) blocks.push_back(reinterpret_cast<const char*>(m.lParam));
        return blocks;
    };
    // More than nth matches are needed: nth 0 waits for the first message, nth 1 for the second.
    if (!testkit::PumpUntil([&] { return matching().size() > nth; }, 10000)) return false;
    const char* block = matching()[nth];
    // The message carries only a pointer, so the length is asked of the memory block. Copying the
    // bytes lets the payload outlive the release of the blocks in TearDown.
    payload->assign(block, (size_t)quor_memory_size(block));
    return true;
}

class CodecEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        // The port is asked for once the server has started, so the two steps cannot be swapped.
        ASSERT_TRUE(commtest::StartCommThread(connection, server.port(), main.hwnd()));
    }
    void TearDown() override {
        // The thread is stopped before the blocks are released, so that it cannot hand a window
        // another block after that window has been emptied.
        commtest::StopCommThread();
        commtest::ReleaseBlocks(main);
        commtest::ReleaseBlocks(store);
    }

    // Declared first, so Winsock is up before the server and the connection are built and goes
    // down after both are destroyed.
    commtest::WinSock winsock;
    quotesim::Server server;
    quorSocket connection;
    testkit::RecorderWindow main;    // takes window-0 frames: answers to subscriptions, pushes
    testkit::RecorderWindow store;   // asks for the code list
};

TEST_F(CodecEndToEnd, CodeListThenSubscriptionThenPushedTicksDecode) {
    codecclient::Client client;
    // The market byte, then the version already held as four bytes; zero means no list is held and
    // brings the whole one.
    char request[5] = {7, 0, 0, 0, 0};
    ASSERT_EQ(quorSocketRequest(store.hwnd(), cmd_codelist, request, sizeof request, 0), 1);
    std::string reply;
    ASSERT_TRUE(TakeData(store, cmd_codelist, &reply));
    codecclient::CodeListHead head;
    ASSERT_TRUE(client.TakeCodeList(reply, &head));
    ASSERT_EQ(head.count, server.universe().Market(7).size());
    const int gold = server.universe().Find(7, "AUT+D");
    // Decoded records are found by market and list position, not by code, so the position is taken
    // from the universe.
    const tagStockBaseIndex* listed = client.Find(7, server.universe().at((size_t)gold).listPos);
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(listed->code, "AUT+D");

    tagSubscribeItem items[2] = {};
    items[0].market = items[1].market = 7;
    items[0].action = items[1].action = kSubscribeActionAdd;
    strcpy(items[0].code, "AUT+D");
    strcpy(items[1].code, "AGT+D");
    // The form is an i32 count followed by the items end to end.
    std::string batch(4, '\0');
    const int32_t n = 2;
    memcpy(&batch[0], &n, 4);
    batch.append(reinterpret_cast<const char*>(items), sizeof items);
    ASSERT_EQ(quorSocketRequest(main.hwnd(), cmd_marketsubscribe, &batch[0], (unsigned long)batch.size(), 0), 1);
    std::string snapshots;
    ASSERT_TRUE(TakeData(main, cmd_marketsubscribe, &snapshots));
    std::vector<codecclient::Key> keys;
    // The answer opens with a four-byte count, so its items start at offset 4. The push below has
    // no count and is read from 0.
    ASSERT_TRUE(client.TakeTicks(snapshots, 4, true, &keys));
    ASSERT_EQ(keys.size(), 2u);

    // The market moves: the push reaches the main frame and brings the snapshots to the market's.
    ASSERT_GE(server.PublishStep(600), 1);
    std::string push;
    ASSERT_TRUE(TakeData(main, cmd_publishmarket, &push));
    keys.clear();
    // The same client is used again because a push only updates the snapshots it already holds.
    ASSERT_TRUE(client.TakeTicks(push, 0, false, &keys));
    tagMARKETDATABase now{};
    // The snapshot is copied inside the callback, so the comparison needs no further access to the
    // model.
    server.WithMarket([&](const quotesim::MarketModel& m) { now = m.Day((uint32_t)gold).snapshot(); });
    const tagMARKETDATABase& held = client.snapshots[{7, server.universe().at((size_t)gold).listPos}];
    EXPECT_TRUE(codecclient::SameSnapshot(held, now, true));
    EXPECT_EQ(held.version, now.version);
}

TEST_F(CodecEndToEnd, AChangedMarketShowsInTheNextKeepAlive) {
    uint32_t zero = 0;
    ASSERT_EQ(quorSocketRequest(nullptr, cmd_activeping, &zero, 4, 0), 1);
    std::string first, second;
    ASSERT_TRUE(TakeData(main, cmd_activeping, &first));
    server.ChangeMarketVersion(8);
    ASSERT_EQ(quorSocketRequest(nullptr, cmd_activeping, &zero, 4, 0), 1);
    // The first answer stays among the window's messages, so the second one has to be asked for by
    // index 1.
    ASSERT_TRUE(TakeData(main, cmd_activeping, &second, 1));
    // One u32 version per market follows the first four bytes: market 8 stands at 4 + 4 * 8 = 36,
    // and only that one may differ.
    for (int m = 0; m < 30; ++m) {
        uint32_t a, b;
        memcpy(&a, first.data() + 4 + 4 * m, 4);
        memcpy(&b, second.data() + 4 + 4 * m, 4);
        EXPECT_EQ(a != b, m == 8) << m;
    }
}

}  // namespace
