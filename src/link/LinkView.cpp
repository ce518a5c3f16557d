#include "LinkView.h"

#include "LinkCalls.h"
#include "LinkTexts.h"
#include "Outbox.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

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
    m_indicator.setText(linktext::kIndicatorUp);
    paintBackground(m_indicator, QColor(0, 128, 0));
}

void LinkView::showDownLook() {
    paintBackground(m_indicator, QColor(255, 0, 0));
    m_indicator.setText(linktext::kIndicatorDown);
}

bool LinkView::showsUpLook() const {
    return m_indicator.text() == linktext::kIndicatorUp;
}

bool LinkView::showsDownLook() const {
    return m_indicator.text() == linktext::kIndicatorDown;
}

void LinkView::enableReconnect() {
    if (!m_reconnectTimer.isActive())
        m_reconnectTimer.start();
}

void LinkView::disableReconnect() {
    m_reconnectTimer.stop();
}

QString LinkView::prompt() const {
    return m_prompt.text();
}

void LinkView::setPrompt(const QString &text) {
    m_prompt.setText(text);
}

void LinkView::showDownPrompt() {
    if (m_outbox.waitingMark())
        setPrompt(linktext::kPromptMarkWaits);
    else if (m_outbox.waiting())
        setPrompt(linktext::kPromptMessageWaits);
    else
        setPrompt(linktext::kPromptConnect);
}

} // namespace velmora
