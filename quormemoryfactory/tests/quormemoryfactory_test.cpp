/*
 * Checks the block allocator, the growable buffer that hands out its blocks, and the log writer.
 * The allocator tests cover edge sizes, pointers that are not blocks, the live count and blocks
 * that cross threads. The log tests write into a temporary home and read the file back as UTF-8
 * lines, so they judge what reached the disk. They share the folder that set_logdir holds, so each
 * sets or clears it before writing.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "quormemoryfactory.h"
#include "testkit.h"

namespace {

TEST(QuorMemory, SizeIsRecordedForEveryBlock) {
    const long sizes[] = {0, 1, 21, 4096, 1 << 20, 10485760};
    for (long size : sizes) {
        char* block = quor_memory_malloc(size, nullptr);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(quor_memory_size(block), size);
        // A zero-size block is valid but has no byte to write: block[size - 1] would be block[-1].
        if (size > 0) {   // the whole block is usable
            block[0] = 1;
            block[size - 1] = 2;
        }
        quor_memory_release(block);
        EXPECT_EQ(block, nullptr) << "the caller's pointer is nulled";
    }
}

TEST(QuorMemory, RefusesWhatIsNotABlock) {
    EXPECT_EQ(quor_memory_malloc(-1), nullptr);
    EXPECT_EQ(quor_memory_size(nullptr), -1);
    char* none = nullptr;
    quor_memory_release(none);   // no effect
    EXPECT_EQ(none, nullptr);

    // The pointer under test is 16-byte aligned, so alignment up to that does not give it away,
    // and 32 zeroed bytes of the same array lie in front of it.
    alignas(16) char stack[64] = {};
    EXPECT_EQ(quor_memory_size(stack + 32), -1);
    char* foreign = stack + 32;
    quor_memory_release(foreign);   // not handed to the heap
    EXPECT_EQ(foreign, nullptr);
}

// The live count follows allocations and releases; a refused release does not move it.
TEST(QuorMemory, LiveBlocksAreCounted) {
    // Counts are compared with this starting value, so blocks still held elsewhere do not matter.
    const long before = quor_memory_live_blocks();
    char* a = quor_memory_malloc(10);
    char* b = quor_memory_malloc(0);
    EXPECT_EQ(quor_memory_live_blocks(), before + 2);
    alignas(16) char stack[64] = {};
    char* foreign = stack + 32;
    quor_memory_release(foreign);
    quor_memory_release(a);
    // Only the release of a counts: had the refused pointer counted too, the result would be
    // before.
    EXPECT_EQ(quor_memory_live_blocks(), before + 1);
    quor_memory_release(b);
    EXPECT_EQ(quor_memory_live_blocks(), before);
}

// Blocks made on some threads and released on others, as the communication thread and the
// windows do with received frames.
TEST(QuorMemory, AllocateOnOneThreadReleaseOnAnother) {
    constexpr int kProducers = 4, kConsumers = 4, kPerProducer = 5000;
    std::mutex lock;
    std::deque<char*> queue;
    std::atomic<int> released{0}, corrupt{0};
    std::atomic<bool> producing{true};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                // Sizes run from 1 to 3000 and the product stays within int. For p = 1, i = 1:
                // 7919 + 104729 = 112648, modulo 3000 is 1648, so the size is 1649.
                long size = 1 + (i * 7919 + p * 104729) % 3000;
                char* block = quor_memory_malloc(size);
                if (!block) { ++corrupt; continue; }
                // The fill is the low byte of the size (1649 gives 0x71), so a consumer can check
                // the contents against the recorded size alone.
                memset(block, (char)size, size);
                std::lock_guard<std::mutex> g(lock);
                queue.push_back(block);
            }
        });
    }
    for (int c = 0; c < kConsumers; ++c) {
        threads.emplace_back([&] {
            for (;;) {
                char* block = nullptr;
                {
                    std::lock_guard<std::mutex> g(lock);
                    if (!queue.empty()) { block = queue.front(); queue.pop_front(); }
                }
                if (!block) {
                    // A block may be queued between the look above and this one. The flag is
                    // cleared after the producers are joined, so once it reads false an empty
                    // queue is final; testing them the other way round could leave blocks behind.
                    if (!producing) {
                        std::lock_guard<std::mutex> g(lock);
                        if (queue.empty()) return;
                    }
                    std::this_thread::yield();
                    continue;
                }
                long size = quor_memory_size(block);
                // The size test comes first because a result of -1 or 0 must not be used as an
                // index.
                if (size < 1 || block[0] != (char)size || block[size - 1] != (char)size) ++corrupt;
                quor_memory_release(block);
                if (block) ++corrupt;
                ++released;
            }
        });
    }
    // Producers were added first, so they are threads 0 to 3. They must be joined before the flag
    // is cleared, and the flag cleared before the consumers are joined, or those would loop
    // forever.
    for (int p = 0; p < kProducers; ++p) threads[p].join();
    producing = false;
    for (size_t t = kProducers; t < threads.size(); ++t) threads[t].join();
    EXPECT_EQ(corrupt.load(), 0);
    EXPECT_EQ(released.load(), kProducers * kPerProducer);
}

TEST(QuorMemoryBuffer, GrowsAndReleases) {
    quor_memory buf;
    EXPECT_EQ(buf.m_buf, nullptr);
    char* p = buf.GetBuf(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(buf.m_buf, p);
    EXPECT_GE(quor_memory_size(p), 100);
    EXPECT_EQ(buf.GetBuf(50), p) << "a smaller request reuses the buffer";
    // Growth may or may not move the buffer, so q is checked against m_buf and not against p.
    char* q = buf.GetBuf(100000);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(buf.m_buf, q);
    EXPECT_GE(quor_memory_size(q), 100000);
    EXPECT_EQ(buf.GetBuf(-5), nullptr);
    buf.Release();
    EXPECT_EQ(buf.m_buf, nullptr);
    EXPECT_NE(buf.GetBuf(10), nullptr) << "allocates again after Release";
}

// ---- log -------------------------------------------------------------------------------------

std::string Utf8(const std::wstring& w) {
    // The first call only measures. The length is passed explicitly, so no terminator is counted:
    // two Chinese characters of three bytes each give n = 6.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

// The contents of the one log file under <home>\log\.
std::string ReadLog(const testkit::TempHome& home) {
    WIN32_FIND_DATAW fd;
    HANDLE find = ::FindFirstFileW(home.File(L"log\\*.log").c_str(), &fd);
    // With no log file the text is empty, Lines returns nothing and the caller's line count check
    // fails.
    if (find == INVALID_HANDLE_VALUE) return {};
    ::FindClose(find);
    return testkit::ReadFileBytes(home.File(L"log\\") + fd.cFileName);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at \n only, so the \r of a Windows line end is dropped here: "a\r\nb\r\n"
        // gives "a" and "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { set_logdir(home.path().c_str(), nullptr); }
    void TearDown() override { set_logdir(nullptr); }   // closes the file before the folder goes
    // As a member it exists before SetUp and is destroyed after TearDown, so the log is never
    // pointed at a folder that is gone.
    testkit::TempHome home;
};

TEST_F(LogTest, FormatsIntoOneLine) {
    write_log(L"login %s port %d", L"用户", 8080);
    auto lines = Lines(ReadLog(home));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(Utf8(L"login 用户 port 8080")), std::string::npos) << lines[0];
}

TEST_F(LogTest, ReadyTextIsWrittenLiterally) {
    write_log_text(L"code AU%s%n");
    write_log(L"%s", L"server says 100%s%n");
    // A format holding %n is refused and written as it stands. The compiler refuses it through the
    // macro; a caller without the header's check reaches the library with it.
    (write_log)(L"count %n here");
    // The \r and the \n each become one space, hence two spaces in the expected text; a break left
    // in would make a fifth line.
    write_log_text(L"two\r\nlines");
    auto lines = Lines(ReadLog(home));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("code AU%s%n"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("server says 100%s%n"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("count %n here"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("two  lines"), std::string::npos) << lines[3];
}

TEST_F(LogTest, LongEntryIsCutNotOverrun) {
    std::wstring big(20000, L'x');
    write_log(L"%s", big.c_str());
    auto lines = Lines(ReadLog(home));
    ASSERT_EQ(lines.size(), 1u);
    // The limits are loose on purpose of the check: the entry must be shortened, yet keep a useful
    // part. Each x is one byte in UTF-8, so bytes compare directly with characters.
    EXPECT_LT(lines[0].size(), 20000u);
    EXPECT_GT(lines[0].size(), 1000u);
}

TEST_F(LogTest, ConcurrentWritersLeaveWholeLines) {
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                write_log(L"writer %d line %d payload %s end", t, i, L"abcdefghijklmnopqrstuvwxyz0123456789");
        });
    for (auto& th : threads) th.join();

    auto lines = Lines(ReadLog(home));
    ASSERT_EQ(lines.size(), (size_t)kThreads * kLines);
    // Holds the next line number expected from each writer, so a lost, repeated or swapped entry
    // shows up as a mismatch.
    std::vector<int> seen(kThreads, 0);
    for (const auto& line : lines) {
        int t = -1, i = -1;
        size_t at = line.find("writer ");
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(sscanf(line.c_str() + at, "writer %d line %d", &t, &i), 2) << line;
        // Must stop the test on failure, since t indexes seen below.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_NE(line.find("payload abcdefghijklmnopqrstuvwxyz0123456789 end"), std::string::npos) << line;
        EXPECT_EQ(line.find("writer ", at + 1), std::string::npos) << "two entries in one line: " << line;
        EXPECT_EQ(i, seen[t]) << "lines of one writer stay in order";
        ++seen[t];
    }
}

TEST(Log, NothingIsWrittenWithoutAFolder) {
    // Clears the folder explicitly, so the result does not depend on which tests ran before.
    set_logdir(nullptr);
    write_log(L"dropped %d", 1);   // must not crash or create files
    SUCCEED();
}

}  // namespace
