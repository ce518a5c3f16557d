#pragma once

#include "form/WorkstationState.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace velmora {

class TabControl;
class frmClient;

// The window's controls and the workstation state that the link reads and
// writes, named as the window's inventory names them.
struct LinkControls {
    WorkstationState &state;
    // Settings page
    QLineEdit &Text1;    // server name
    QLineEdit &Text2;    // judge's name
    QPushButton &Check1; // sound switch
    QPlainTextEdit &Text3;
    QPushButton &Command5; // message to the secretary
    QPlainTextEdit &Text4;
    QPushButton &Command8; // message to the chief judge
    // Mark page
    QLineEdit &txtOutput;  // athlete box
    QLabel &Label10;       // group line
    QLineEdit &txtSend;    // mark box
    QPushButton &Command1; // send button
    // Around the pages
    TabControl &SSTab1;
    QLabel &Label6; // connection indicator
    QLabel &prompt; // the status bar's prompt line
    QTimer &Timer1; // reconnect timer
    QTimer &Timer2; // check timer

    // The ones of the main window.
    static LinkControls of(frmClient &form);
};

} // namespace velmora
