// The order of builds: a build started later never runs before an earlier
// one, even when its worker thread gets going first.
#include "project/build_turns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace tansy {
namespace {

// Three builds started in order whose workers arrive in the reverse order,
// as threads may: the builds still run in the order they were started.
TEST(BuildTurns, BuildsRunInTheOrderTheyWereStarted) {
    BuildTurns turns;
    const uint64_t first = turns.take();
    const uint64_t second = turns.take();
    const uint64_t third = turns.take();
    std::mutex lock;
    std::vector<uint64_t> ran;
    auto build = [&](uint64_t turn, int arriveAfterMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(arriveAfterMs));
        turns.wait(turn);
        {
            std::lock_guard<std::mutex> guard(lock);
            ran.push_back(turn);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        turns.end(turn);
    };
    std::thread c(build, third, 0);
    std::thread b(build, second, 40);
    std::thread a(build, first, 80);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(ran, (std::vector<uint64_t>{first, second, third}));
}

// A build whose worker could not start ends its turn at once; the later
// builds do not wait for it.
TEST(BuildTurns, ATurnEndedWithoutRunningDoesNotHoldTheOthers) {
    BuildTurns turns;
    const uint64_t first = turns.take();
    const uint64_t never = turns.take();
    const uint64_t third = turns.take();
    turns.end(never);
    std::atomic<bool> thirdRan{false};
    std::thread t([&] {
        turns.wait(third);
        thirdRan = true;
        turns.end(third);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(thirdRan) << "the first build has not ended";
    turns.wait(first);
    turns.end(first);
    t.join();
    EXPECT_TRUE(thirdRan);
    // Turns keep counting after all have ended.
    const uint64_t next = turns.take();
    turns.wait(next);
    turns.end(next);
}

} // namespace
} // namespace tansy
