#pragma once

#include <QString>

class QLabel;
class QPushButton;

namespace velmora {

class LinkCalls;
class PromptLine;

// What the link shows on the window: the connection indicator, the
// connection's part of the prompt line and what waits to be sent, and the
// sound signal. The indicator only shows what the connection tells it; the
// prompt line is shared with the mark entry, which says the request's part.
class LinkView {
public:
    LinkView(QLabel &indicator, QLabel &promptLabel, PromptLine &prompt, QPushButton &soundSwitch,
             LinkCalls &calls)
        : m_indicator(indicator), m_promptLabel(promptLabel), m_prompt(prompt), m_soundSwitch(soundSwitch),
          m_calls(calls) {}

    // The sound signal, only with the sound switch on.
    void playSignal();
    // The connection came up: the up look, announced; the group line emptied;
    // the prompt waits for a request.
    void showUp();
    // The connection is down (each check while it is says so again): the down
    // look, announced when it was up; the group line emptied when it has just
    // gone; the prompt asks for a connection.
    void showDown(bool wasUp, bool justWent);
    // What waits to be sent, said in the prompt line until it has gone; empty: nothing waits.
    void showWaiting(const QString &text);

private:
    QLabel &m_indicator;
    QLabel &m_promptLabel;
    PromptLine &m_prompt;
    QPushButton &m_soundSwitch;
    LinkCalls &m_calls;
    QString m_waiting;
};

} // namespace velmora
