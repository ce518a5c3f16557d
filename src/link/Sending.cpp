#include "Sending.h"

#include "Connection.h"
#include "LinkCalls.h"
#include "LinkTexts.h"
#include "LinkView.h"
#include "Outbox.h"
#include "OutboxTexts.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "values/SentMark.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace velmora {

void Sending::reportFailure(int number, const QString &description) {
    if (number == ClientSocket::kErrNotConnected)
        m_boxes.warningNow(linktext::kSendNotConnected);
    else
        m_boxes.warningNow(QStringLiteral("Ошибка ") + QString::number(number) + QStringLiteral(", ") +
                           description);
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
    if (m_calls.markSent() &&
        !m_boxes.questionNow(QStringLiteral("Вы уже отправили оценку по ") + m_calls.requestAthlete() +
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

    // A connection that dropped since the last check takes no mark: nothing
    // is stored, and the mark stays in its box.
    if (m_socket.State() != ClientSocket::sckConnected) {
        reportFailure(ClientSocket::kErrNotConnected, {});
        return;
    }

    // The mark as it goes, once: the wire message, the outbox and the journal
    // all take this value. Its group is that of the request it answers.
    SentMark sent = m_calls.markToSend();
    sent.moment = m_clock.now();
    const QString message = wire::markMessage(sent.workstationIndex, sent.mark, sent.judgeName, sent.athlete,
                                              sent.workstationName);
    // Stored in the journal with its waiting entry, then written; delivered
    // only once the server's machine has acknowledged it, and until then sent
    // again whenever the connection comes back.
    const Outbox::GivenMark given = m_outbox.sendMark(sent, message);

    // The mark is given: it goes by itself from now on, and a second click
    // asks before sending it again.
    m_calls.markWentOut();
    m_view.setPrompt(linktext::kPromptWaiting);
    // A mark missing from the journal stays in sight.
    if (given.kept.record >= 0)
        m_calls.markStored();
    // What could not be kept is said at once, naming the mark.
    if (!given.kept.failure.isEmpty())
        m_boxes.warningNow(outboxtext::keepFailure({true, sent.athlete, sent.mark}, given.kept.record >= 0,
                                                   given.kept.failure));
    if (given.failure)
        reportFailure(given.failure->number(), given.failure->description());
}

bool Sending::readyToSend() {
    const bool markKeyed = m_calls.markKeyed();
    if (!m_session.connected) {
        m_boxes.warningNow(linktext::kNotConnected);
        return false;
    }
    if (m_calls.chosenWorkstation() == -1) {
        m_boxes.warningNow(linktext::kNoWorkstation);
        m_calls.showWorkstationChoice();
        return false;
    }
    if (!markKeyed) {
        m_boxes.warningNow(linktext::kEnterMark);
        return false;
    }
    if (m_calls.requestAthlete().isEmpty()) {
        m_boxes.warningNow(linktext::kNoAthlete);
        return false;
    }
    return true;
}

void Sending::sendText(QPlainTextEdit &box, const QString &keyword) {
    if (!m_session.connected) {
        m_boxes.warningNow(linktext::kNotConnected);
        return;
    }
    if (box.toPlainText().isEmpty()) {
        m_boxes.warningNow(linktext::kEnterText);
        return;
    }
    // A connection that has just dropped sends nothing and keeps the text.
    if (m_socket.State() != ClientSocket::sckConnected)
        return;
    const QString message = wire::textMessage(keyword, m_c.judgeName.text(), m_calls.chosenWorkstationName(),
                                              wire::withWindowsLineBreaks(box.toPlainText()));
    const QString text = box.toPlainText();
    const QString keepFailure = m_outbox.sendMessage(message, text);
    box.clear();
    m_view.playSignal();
    if (!keepFailure.isEmpty())
        m_boxes.warningNow(outboxtext::keepFailure({false, {}, text}, false, keepFailure));
}

} // namespace velmora
