#pragma once

#include <QString>

namespace velmora {

// What several areas share through the main window. Flags start false and
// texts empty when the window is loaded.
struct SharedState {
    QString versionText;               // "TQ.x.y", set by the start sequence
    bool closeWithoutQuestion = false; // closing asks no question
    QString currentGroup;              // group of the last request for a new athlete
    bool markSent = false;             // a mark was already sent for the current request
};

} // namespace velmora
