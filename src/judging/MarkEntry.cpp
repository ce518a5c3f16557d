#include "MarkEntry.h"

#include "platform/Announcement.h"
#include "values/PromptTexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

namespace {

const QString kNoMarkText = QStringLiteral(",,00");
const QString kGroupEnd = QStringLiteral(". ");

} // namespace

bool MarkEntry::showRequest(const MarkRequest &request) {
    if (request.athlete == m_request.athlete)
        return false;
    m_request = request;
    m_c.athlete.setText(request.athlete);
    m_c.markBox.clear();
    showGroup();
    m_c.showPage(MarkPage);
    return true;
}

void MarkEntry::continueGroup(const QString &piece) {
    m_request.group += piece;
    showGroup();
}

void MarkEntry::showGroup() {
    m_c.groupLine.setText(currentGroup() + kGroupEnd);
}

void MarkEntry::openMark() {
    m_markSent = false;
    m_c.sendButton.setEnabled(true);
    // The request's box said whose mark is asked for; the group is on the
    // mark page only: both are told once the box has gone.
    announce(m_c.athlete, m_request.athlete + QStringLiteral(". ") + m_c.groupLine.text().trimmed());
}

void MarkEntry::enableSending() {
    m_c.sendButton.setEnabled(true);
}

void MarkEntry::forgetAthlete() {
    // The group stays: choosing a workstation shows it again.
    m_request.athlete.clear();
    m_c.athlete.clear();
}

void MarkEntry::emptyMark() {
    m_c.markBox.clear();
}

void MarkEntry::workstationChosen() {
    if (!currentGroup().isEmpty()) {
        m_c.promptLine.setText(prompt::kEnterMark);
        showGroup();
    }
    m_c.markBox.clear();
    m_markSent = false;
    m_c.sendButton.setEnabled(true);
}

bool MarkEntry::markKeyed() {
    const QString mark = m_c.markBox.text();
    if (mark.isEmpty() || mark == kNoMarkText) {
        m_c.markBox.clear();
        return false;
    }
    return true;
}

SentMark MarkEntry::markToSend() const {
    SentMark sent;
    sent.athlete = m_request.athlete;
    sent.mark = m_c.markBox.text();
    sent.group = currentGroup() + kGroupEnd;
    return sent;
}

void MarkEntry::markWentOut() {
    // The focus goes back to the mark box before the send button is disabled,
    // which would otherwise hand it on to the next button in line (closing
    // the workstation on Enter).
    m_markSent = true;
    m_c.markBox.setFocus(Qt::OtherFocusReason);
    m_c.sendButton.setEnabled(false);
    announce(m_c.markBox, QStringLiteral("Оценка %1 отправлена").arg(m_c.markBox.text()));
}

void MarkEntry::markStored() {
    m_c.markBox.clear();
}

} // namespace velmora
