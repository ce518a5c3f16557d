/*
 * Shows the connection state on the indicator label and on the shared prompt line, and beeps only
 * while the sound switch is checked. Announcements are made only on a change worth hearing: the
 * indicator when the link was up, the prompt when its waiting text differs from the last one.
 */
#include "LinkView.h"

#include "LinkCalls.h"
#include "LinkTexts.h"
#include "platform/Announcement.h"
#include "values/PromptLine.h"

#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

void paintBackground(QLabel &label, const QColor &color) {
    // Changes only the Window role of a copy of the label's palette, so the label's other colours
    // stay as they were.
    QPalette p = label.palette();
    p.setColor(QPalette::Window, color);
    label.setPalette(p);
}

} // namespace

void LinkView::playSignal() {
    if (m_soundSwitch.isChecked())
        m_calls.PlayBeep();
}

void LinkView::showUp() {
    announce(m_indicator, linktext::kIndicatorUp);
    m_indicator.setText(linktext::kIndicatorUp);
    paintBackground(m_indicator, QColor(0, 128, 0));
    m_calls.hideGroup();
    m_prompt.connectionCameUp();
}

void LinkView::showDown(bool wasUp, bool justWent) {
    // Each down check repaints the indicator, but only a down that follows an up announces it, so
    // repeated checks stay silent.
    if (wasUp)
        announce(m_indicator, linktext::kIndicatorDown);
    paintBackground(m_indicator, QColor(255, 0, 0));
    m_indicator.setText(linktext::kIndicatorDown);
    if (justWent)
        m_calls.hideGroup();
    m_prompt.connectionDown();
}

void LinkView::showWaiting(const QString &text) {
    // m_waiting holds the last text shown, so repeated calls with the same text are not announced
    // again.
    if (text != m_waiting)
        announce(m_promptLabel, text);
    m_waiting = text;
    m_prompt.setWaiting(text);
}

} // namespace velmora
