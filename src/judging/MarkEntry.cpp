#include "MarkEntry.h"

#include "platform/Announcement.h"
#include "values/PromptLine.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

namespace {

const QString kNoMarkText = QStringLiteral(",,00");
const QString kGroupEnd = QStringLiteral(". ");

} // namespace

MarkEntry::MarkEntry(const Controls &controls, PromptLine &prompt) : m_c(controls), m_prompt(prompt) {
    // What the judge types, pastes or deletes in the box is the mark from then on.
    m_typing = QObject::connect(&m_c.markBox, &QLineEdit::textEdited,
                                [this](const QString &typed) { m_mark = typed; });
    setMaySend(false);
}

MarkEntry::~MarkEntry() {
    QObject::disconnect(m_typing);
}

bool MarkEntry::showRequest(const MarkRequest &request) {
    if (request.athlete == m_request.athlete)
        return false;
    m_request = request;
    m_c.athlete.setText(request.athlete);
    setMark({});
    showGroup();
    m_prompt.markAsked();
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

void MarkEntry::hideGroup() {
    m_c.groupLine.clear();
}

void MarkEntry::setMaySend(bool maySend) {
    m_maySend = maySend;
    m_c.sendButton.setEnabled(maySend);
}

void MarkEntry::setMark(const QString &mark) {
    m_mark = mark;
    if (m_c.markBox.text() != mark)
        m_c.markBox.setText(mark);
}

void MarkEntry::openMark() {
    m_markSent = false;
    setMaySend(true);
    // The request's box said whose mark is asked for; the group is on the
    // mark page only: both are told once the box has gone.
    announce(m_c.athlete, m_request.athlete + QStringLiteral(". ") + m_c.groupLine.text().trimmed());
}

void MarkEntry::enableSending() {
    setMaySend(true);
}

void MarkEntry::disableSending() {
    setMaySend(false);
}

void MarkEntry::forgetAthlete() {
    // The group stays: choosing a workstation shows it again.
    m_request.athlete.clear();
    m_c.athlete.clear();
}

void MarkEntry::workstationChosen() {
    if (!currentGroup().isEmpty()) {
        m_prompt.markAsked();
        showGroup();
    }
    setMark({});
    m_markSent = false;
    setMaySend(true);
}

bool MarkEntry::markKeyed() {
    if (m_mark.isEmpty() || m_mark == kNoMarkText) {
        setMark({});
        return false;
    }
    return true;
}

SentMark MarkEntry::markToSend() const {
    SentMark sent;
    sent.athlete = m_request.athlete;
    sent.mark = m_mark;
    sent.group = currentGroup() + kGroupEnd;
    return sent;
}

void MarkEntry::markWentOut() {
    // The focus goes back to the mark box before the send button is disabled,
    // which would otherwise hand it on to the next button in line (closing
    // the workstation on Enter).
    m_markSent = true;
    m_c.markBox.setFocus(Qt::OtherFocusReason);
    setMaySend(false);
    announce(m_c.markBox, QStringLiteral("Оценка %1 отправлена").arg(m_mark));
    m_prompt.markGiven();
}

} // namespace velmora
