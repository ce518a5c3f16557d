#pragma once

#include <QtGlobal>

namespace velmora {

// A clock that neither jumps nor wraps, for deadlines: milliseconds since
// some fixed moment.
class SteadyClock {
public:
    virtual ~SteadyClock() = default;
    virtual qint64 milliseconds() const = 0;
};

// The system's monotonic clock. It holds no state, so one serves the whole program.
SteadyClock &systemSteadyClock();

} // namespace velmora
