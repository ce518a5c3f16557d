#pragma once

#include <QString>

namespace velmora {

// Variables of the main window that several subsystems share. Flags start
// false and texts empty when the window is loaded.
struct SharedState {
    QString Vers;          // version text, set by the start sequence
    bool DontAsk = false;  // closing asks no question
    QString CurrentGroup;  // group of the last request for a new athlete
    bool MarkSent = false; // a mark was already sent for the current request
};

} // namespace velmora
