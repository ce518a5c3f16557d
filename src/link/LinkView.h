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
    LinkView(QLabel &Label6, QLabel &prompt, QPushButton &Check1, QTimer &Timer1, LinkCalls &calls,
             const Outbox &outbox)
        : m_Label6(Label6), m_prompt(prompt), m_Check1(Check1), m_Timer1(Timer1), m_calls(calls),
          m_outbox(outbox) {}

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
    QLabel &m_Label6;
    QLabel &m_prompt;
    QPushButton &m_Check1;
    QTimer &m_Timer1;
    LinkCalls &m_calls;
    const Outbox &m_outbox;
};

} // namespace velmora
