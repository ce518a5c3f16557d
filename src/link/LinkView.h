#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QTimer;

namespace velmora {

class LinkCalls;
class Outbox;

// What the link changes on the window in more than one place: the connection
// indicator, the prompt line, the reconnect timer and the sound signal.
class LinkView {
public:
    LinkView(QLabel &indicator, QLabel &prompt, QPushButton &soundSwitch, QTimer &reconnectTimer,
             LinkCalls &calls, const Outbox &outbox)
        : m_indicator(indicator), m_prompt(prompt), m_soundSwitch(soundSwitch),
          m_reconnectTimer(reconnectTimer), m_calls(calls), m_outbox(outbox) {}

    // The sound signal, only with the sound switch on.
    void playSignal();
    // The connection indicator's two looks, and whether it shows the up look.
    void showUpLook();
    void showDownLook();
    bool showsUpLook() const;
    bool showsDownLook() const;
    // The reconnect timer; enabling a running timer leaves its cadence alone.
    void enableReconnect();
    void disableReconnect();
    QString prompt() const;
    void setPrompt(const QString &text);
    // The prompt while the connection is down: what waits in the outbox, or
    // the request to connect.
    void showDownPrompt();

private:
    QLabel &m_indicator;
    QLabel &m_prompt;
    QPushButton &m_soundSwitch;
    QTimer &m_reconnectTimer;
    LinkCalls &m_calls;
    const Outbox &m_outbox;
};

} // namespace velmora
