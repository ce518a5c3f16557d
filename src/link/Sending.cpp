#include "Sending.h"

#include "Connection.h"
#include "LinkCalls.h"
#include "LinkTexts.h"
#include "LinkView.h"
#include "Outbox.h"
#include "WireProtocol.h"
#include "form/SentMark.h"
#include "form/SharedState.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmora {

namespace {

const QString kNoMarkText = QStringLiteral(",,00");

} // namespace

void Sending::reportFailure(int number, const QString &description) {
    if (number == ClientSocket::kErrNotConnected)
        m_boxes.warning(linktext::kSendNotConnected);
    else
        m_boxes.warning(QStringLiteral("Ошибка ") + QString::number(number) + QStringLiteral(", ") +
                        description);
}

bool Sending::markBoxHoldsNoMark() const {
    const QString mark = m_c.markBox.text();
    return mark.isEmpty() || mark == kNoMarkText;
}

void Sending::trapped(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        const AppError error = failureOf(e);
        reportFailure(error.number(), error.description());
    }
}

void Sending::sendMark() {
    trapped([&] { sendMarkUntrapped(); });
}

void Sending::sendToSecretary() {
    trapped([&] { sendText(m_c.toSecretary, wire::kToSecretary); });
}

void Sending::sendToChiefJudge() {
    trapped([&] { sendText(m_c.toChiefJudge, wire::kToChiefJudge); });
}

void Sending::sendMarkUntrapped() {
    // A mark already went for this request.
    if (m_c.state.markSent &&
        !m_boxes.question(QStringLiteral("Вы уже отправили оценку по ") + m_c.athlete.text() +
                          QStringLiteral(". Хотите отправить повторно?")))
        return;

    if (!readyToSend())
        return;

    // The last normalisation. It may ask whether a mark above 100 is meant
    // and empty the box on No, and a lone comma becomes ",,00": neither is a
    // mark, so nothing is sent or stored and the judge may key the mark again.
    // While its question is open the server may also have switched the sport
    // (no workstation chosen any more), ended the connection or named another
    // athlete (the box emptied): the checks run once more on what now stands.
    m_calls.FormatSendText();
    if (!readyToSend())
        return;

    // The mark as it goes, once: the wire message, the outbox and the journal all take this value.
    SentMark sent;
    sent.athlete = m_c.athlete.text();
    sent.sport = m_calls.chosenSport();
    sent.workstationIndex = m_calls.chosenWorkstation();
    sent.workstationName = m_calls.chosenWorkstationName();
    sent.mark = m_c.markBox.text();
    sent.judgeName = m_c.judgeName.text();
    sent.group = m_c.groupLine.text();
    sent.moment = m_clock.now();
    const QString message = wire::markMessage(sent.workstationIndex, sent.mark, sent.judgeName, sent.athlete,
                                              sent.workstationName);
    m_socket.SendData(message);
    // Delivered only once the server's machine has acknowledged it; until
    // then it is kept to be sent again if the connection ends.
    const qint64 tracked = m_outbox.track(Outbox::What::Mark, message, sent.athlete, sent.mark);

    // The server has the mark: it counts as sent whatever storing does, so a
    // second click asks before sending it again. The focus goes back to the
    // mark box before the send button is disabled, which would otherwise hand
    // it on to the next button in line (closing the workstation on Enter).
    m_c.state.markSent = true;
    m_c.markBox.setFocus(Qt::OtherFocusReason);
    m_c.sendButton.setEnabled(false);
    m_view.setPrompt(linktext::kPromptWaiting);

    // Stored in the results database. A failure is reported by the trap and
    // leaves the mark in its box, so the judge sees which mark was not stored.
    m_outbox.recordStored(tracked, m_calls.SaveResults(sent));
    m_c.markBox.clear();
}

bool Sending::readyToSend() {
    if (m_c.markBox.text() == kNoMarkText)
        m_c.markBox.clear();
    if (!m_session.connected) {
        m_boxes.warning(linktext::kNotConnected);
        return false;
    }
    if (m_calls.chosenWorkstation() == -1) {
        m_boxes.warning(linktext::kNoWorkstation);
        m_calls.showWorkstationChoice();
        return false;
    }
    if (markBoxHoldsNoMark()) {
        m_c.markBox.clear();
        m_boxes.warning(linktext::kEnterMark);
        return false;
    }
    if (m_c.athlete.text().isEmpty()) {
        m_boxes.warning(linktext::kNoAthlete);
        return false;
    }
    return true;
}

void Sending::sendText(QPlainTextEdit &box, const QString &keyword) {
    if (!m_session.connected) {
        m_boxes.warning(linktext::kNotConnected);
        return;
    }
    if (box.toPlainText().isEmpty()) {
        m_boxes.warning(linktext::kEnterText);
        return;
    }
    // A connection that has just dropped sends nothing and keeps the text.
    if (m_socket.State() != ClientSocket::sckConnected)
        return;
    const QString message = wire::textMessage(keyword, m_c.judgeName.text(), m_calls.chosenWorkstationName(),
                                              wire::withWindowsLineBreaks(box.toPlainText()));
    m_socket.SendData(message);
    m_outbox.track(Outbox::What::Message, message, {}, box.toPlainText());
    box.clear();
    m_view.playSignal();
}

} // namespace velmora
