#pragma once

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

// The window's controls the link reads, fills and listens to, named by what
// they are for.
struct LinkControls {
    // Settings page
    QLineEdit &serverName;
    QLineEdit &judgeName;
    QPushButton &soundSwitch;
    QPlainTextEdit &toSecretary;
    QPushButton &sendToSecretary;
    QPlainTextEdit &toChiefJudge;
    QPushButton &sendToChiefJudge;
    // Mark page: the send button (the request, the mark and whether the page
    // may send belong to the mark entry)
    QPushButton &sendButton;
    // Around the pages
    QLabel &indicator;
    QLabel &prompt; // the status bar's prompt line, where what waits is announced
};

} // namespace velmora
