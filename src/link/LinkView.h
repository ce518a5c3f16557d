#pragma once

#include <QString>

class QLabel;
class QPushButton;

namespace velmora {

class LinkCalls;

// What the link shows on the window: the connection indicator, the prompt
// line and the sound signal. The prompt line shows what waits to be sent,
// when anything does, over whatever else the link would show there.
class LinkView {
public:
    LinkView(QLabel &indicator, QLabel &prompt, QPushButton &soundSwitch, LinkCalls &calls)
        : m_indicator(indicator), m_prompt(prompt), m_soundSwitch(soundSwitch), m_calls(calls) {}

    // The sound signal, only with the sound switch on.
    void playSignal();
    // The connection indicator's two looks, and whether it shows the down look.
    void showUpLook();
    void showDownLook();
    bool showsDownLook() const;
    // The prompt line as it stands.
    QString prompt() const;
    // What the prompt would say if nothing waited.
    QString underlyingPrompt() const { return m_underlying; }
    void setPrompt(const QString &text);
    // What waits to be sent, said in the prompt line until it has gone; empty: nothing waits.
    void showWaiting(const QString &text);

private:
    void showPrompt();

    QLabel &m_indicator;
    QLabel &m_prompt;
    QPushButton &m_soundSwitch;
    LinkCalls &m_calls;
    QString m_underlying;
    QString m_waiting;
};

} // namespace velmora
