// The order of builds. Workers are never stopped when their screen is left,
// so a build can start while an older one still runs or waits; both write
// the same project, script and APK files. Each build takes a turn when it is
// started and runs only when every earlier turn has ended, so the newest
// build's files are the ones left. (A plain mutex promises no order: the
// older build could run last.)
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>

namespace tansy {

class BuildTurns {
  public:
    // The next turn, in the order of the calls (made when a build starts).
    uint64_t take();
    // Returns once every earlier turn has ended.
    void wait(uint64_t turn);
    // Ends a turn, whether its build ran or never started.
    void end(uint64_t turn);

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t next_ = 0;
    uint64_t current_ = 0;     // the turn that may run now
    std::set<uint64_t> ended_; // later turns that ended before their time
};

// The program's builds.
BuildTurns& buildTurns();

} // namespace tansy
