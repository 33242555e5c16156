#pragma once
// The session clock of quotesim: Shanghai civil time (China keeps no summer time) as tenths of a
// second since 1970-01-01 00:00, and where each market's trading day stands at an instant.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quotesim {

constexpr int64_t kTenthsPerDay = 864000;

int64_t InstantOf(int32_t date, int32_t tenthsOfDay);
int32_t DateOf(int64_t instant);
int32_t TenthsOfDay(int64_t instant);

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Now() = 0;
};

// The machine's clock in Asia/Shanghai.
class LiveClock : public Clock {
public:
    int64_t Now() override;
};

// Starts at a given instant and runs `speed` times as fast as the machine's clock, or as a
// millisecond counter a test hands in.
class DemoClock : public Clock {
public:
    using Milliseconds = uint64_t (*)(void* context);
    DemoClock(int64_t start, double speed, Milliseconds source = nullptr, void* context = nullptr);
    int64_t Now() override;

private:
    uint64_t Elapsed() const;
    int64_t start_;
    double speed_;
    Milliseconds source_;
    void* context_;
    uint64_t startTicks_;
};

// Moves only when told: for tests, which step through minutes, breaks and day ends at once.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t start) : now_(start) {}
    int64_t Now() override;
    void Set(int64_t instant);
    void Advance(int64_t tenths);

private:
    std::mutex lock_;
    int64_t now_;
};

// The default instant of the demo clock and of the library's server: 09:25 of a trade date.
int64_t OpeningAuction(int32_t tradeDate);
// "live", "demo", "demo=YYYYMMDDTHHMMSS", "demo=...,xN" or "demo,xN". Null with `error` set when
// the text is none of them. `today` is the Shanghai date the demo default starts from.
std::unique_ptr<Clock> ParseClock(const std::string& text, int32_t today, std::string* error);

// Where a market's trading day stands at an instant. The trade date rolls to the next one when a
// day's last session has ended; until the next day opens the market is quiet.
struct SessionState {
    int32_t tradeDate;
    int slotsStarted;    // slots of the trading day whose minute has begun (0 before the open)
    bool trading;        // a slot's minute is running now
    int slot;            // that slot, or the last one begun
};
SessionState MarketSession(int market, int64_t instant);
// Instant at which each slot's minute begins on a trade date (shared and kept per date).
std::shared_ptr<const std::vector<int64_t>> SlotStarts(int market, int32_t tradeDate);

}  // namespace quotesim
