#include "LinkView.h"

#include "LinkCalls.h"
#include "LinkTexts.h"
#include "platform/Announcement.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

void paintBackground(QLabel &label, const QColor &color) {
    QPalette p = label.palette();
    p.setColor(QPalette::Window, color);
    label.setPalette(p);
}

} // namespace

void LinkView::playSignal() {
    if (m_soundSwitch.isChecked())
        m_calls.PlayBeep();
}

void LinkView::showUpLook() {
    if (m_indicator.text() != linktext::kIndicatorUp)
        announce(m_indicator, linktext::kIndicatorUp);
    m_indicator.setText(linktext::kIndicatorUp);
    paintBackground(m_indicator, QColor(0, 128, 0));
}

void LinkView::showDownLook() {
    if (m_indicator.text() != linktext::kIndicatorDown)
        announce(m_indicator, linktext::kIndicatorDown);
    paintBackground(m_indicator, QColor(255, 0, 0));
    m_indicator.setText(linktext::kIndicatorDown);
}

bool LinkView::showsDownLook() const {
    return m_indicator.text() == linktext::kIndicatorDown;
}

QString LinkView::prompt() const {
    return m_prompt.text();
}

void LinkView::setPrompt(const QString &text) {
    m_underlying = text;
    showPrompt();
}

void LinkView::showWaiting(const QString &text) {
    if (text != m_waiting)
        announce(m_prompt, text);
    m_waiting = text;
    showPrompt();
}

void LinkView::showPrompt() {
    // Before the link has said anything, the prompt keeps what the start put there.
    if (m_waiting.isEmpty() && m_underlying.isNull())
        return;
    m_prompt.setText(m_waiting.isEmpty() ? m_underlying : m_waiting);
}

} // namespace velmora
