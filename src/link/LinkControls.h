#pragma once

#include "form/SharedState.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class TabControl;
class frmClient;

// The window's controls that show the link's state, and the state it shares,
// named by what they are for.
struct LinkControls {
    SharedState &state;
    // Settings page
    QLineEdit &serverName;
    QLineEdit &judgeName;
    QPushButton &soundSwitch;
    QPlainTextEdit &toSecretary;
    QPushButton &sendToSecretary;
    QPlainTextEdit &toChiefJudge;
    QPushButton &sendToChiefJudge;
    // Mark page
    QLineEdit &athlete;
    QLabel &groupLine;
    QLineEdit &markBox;
    QPushButton &sendButton;
    // Around the pages
    TabControl &pages;
    QLabel &indicator;
    QLabel &prompt; // the status bar's prompt line

    // The ones of the main window.
    static LinkControls of(frmClient &form);
};

} // namespace velmora
