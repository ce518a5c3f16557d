#pragma once

namespace velmora {

// One pass of the program's pending events, for the two places that need the
// screen up to date before they go on: the export's progress window, painted
// before the export holds the program, and the close sequence, whose closing
// message must leave before the program ends. Nothing else waits this way.
class Wait {
public:
    virtual ~Wait() = default;
    // Hands the pending events to the toolkit once.
    virtual void processEventsOnce() = 0;
};

} // namespace velmora
