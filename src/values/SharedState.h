#pragma once

#include <QString>

namespace velmora {

// What the start and close sequences and the updates share through the main
// window. Flags start false and texts empty when the window is loaded.
struct SharedState {
    QString versionText;               // "TQ.x.y", set by the start sequence
    bool closeWithoutQuestion = false; // closing asks no question
};

} // namespace velmora
