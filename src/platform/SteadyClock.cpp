/*
 * Provides one shared monotonic clock that reports whole milliseconds of std::chrono::steady_clock
 * since its fixed epoch.
 */
#include "SteadyClock.h"

#include <chrono>

namespace velmora {

namespace {

class MonotonicClock : public SteadyClock {
public:
    qint64 milliseconds() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

SteadyClock &systemSteadyClock() {
    // A function-local static is built once, on first call, and shared by every caller.
    static MonotonicClock clock;
    return clock;
}

} // namespace velmora
