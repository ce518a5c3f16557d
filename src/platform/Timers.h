#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

// A timer of the event loop that fires again and again until stopped.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
    // Calls `onTimeout` from the event loop every `interval` until stop();
    // starting again replaces the earlier call and interval.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) = 0;
    // May be called from within onTimeout.
    virtual void stop() = 0;
    virtual bool running() const = 0;
};

// Makes repeating timers. The program's run on the toolkit's timers; tests
// fire them by hand.
class Timers {
public:
    virtual ~Timers() = default;
    virtual std::unique_ptr<RepeatingTimer> create() = 0;
};

} // namespace velmora
