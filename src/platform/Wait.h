#pragma once

namespace velmora {

// Waits while the program's pending events are handled (timers and the socket keep working).
class Wait {
public:
    virtual ~Wait() = default;
    virtual void sleepSeconds(double seconds) = 0;
    // Hands the pending events to the toolkit once.
    virtual void processEventsOnce() = 0;
};

} // namespace velmora
