/*
 * Hands out build turns in call order; a turn's wait returns only after every earlier turn has
 * ended.
 */
#include "project/build_turns.h"

namespace tansy {

uint64_t BuildTurns::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return next_++;
}

void BuildTurns::wait(uint64_t turn) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return current_ >= turn; });
}

void BuildTurns::end(uint64_t turn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_.insert(turn);
        // Skips past later turns that already ended out of order.
        while (ended_.erase(current_) != 0)
            ++current_;
    }
    changed_.notify_all();
}

BuildTurns& buildTurns() {
    static BuildTurns turns;
    return turns;
}

} // namespace tansy
