#pragma once

namespace velmora {

// Tells whether another instance of the program already runs. The first
// instance holds the guard for its whole life.
class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
    virtual bool anotherInstanceRunning() = 0;
};

} // namespace velmora
