#pragma once

#include <QString>

class QWidget;

namespace velmora {

// Tells a screen reader what has just happened in a window, whatever has the
// focus: the reader hears it as a notification of the program. What is
// announced within one turn of the event loop is heard together, as one
// utterance, once the turn has ended (a connection lost with a mark waiting
// is one piece of news, not two that cut each other off), and while another
// window (a message box) is in front, once the window is active again.
void announce(QWidget &inWindow, const QString &text);

// What the window of `inWindow` announced last (empty: nothing yet), and how
// many times it has announced.
QString lastAnnouncement(const QWidget &inWindow);
int announcementCount(const QWidget &inWindow);

} // namespace velmora
