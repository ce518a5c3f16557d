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

#include <optional>

#include <QLineEdit>
#include <QPlainTextEdit>

namespace velmora {

void Sending::reportFailure(int number, const QString &description) {
    if (number == ClientSocket::kErrNotConnected)
        m_boxes.warning(linktext::kSendNotConnected);
    else
        m_boxes.warning(QStringLiteral("Ошибка ") + QString::number(number) + QStringLiteral(", ") +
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
    // The judging area hands over the mark, checked and normalised (asking
    // the judge where it must), or none; the link's own check is the
    // connection's. What follows its questions runs once they are answered.
    m_calls.finishMark([this] { return connectionReady(); },
                       [this, life = std::weak_ptr<int>(m_life)](std::optional<SentMark> sent) {
                           if (!life.expired() && sent)
                               trapped([&] { sendFinished(*sent); });
                       });
}

bool Sending::connectionReady() {
    if (!m_session.connected) {
        m_boxes.warning(linktext::kNotConnected);
        return false;
    }
    return true;
}

void Sending::sendFinished(SentMark sent) {
    // A connection that dropped since the last check takes no mark: nothing
    // is stored, and the mark stays in its box.
    if (m_socket.State() != ClientSocket::sckConnected) {
        reportFailure(ClientSocket::kErrNotConnected, {});
        return;
    }

    // The mark as it goes, once: the wire message, the outbox and the journal
    // all take this value. Its group is that of the request it answers.
    sent.moment = m_clock.now();
    const QString message = wire::markMessage(sent.workstationIndex, sent.mark, sent.judgeName, sent.athlete,
                                              sent.workstationName);
    // Stored in the journal with its waiting entry, then written; delivered
    // only once the server's machine has acknowledged it, and until then sent
    // again whenever the connection comes back.
    const Outbox::GivenMark given = m_outbox.sendMark(sent, message);

    // The mark is given: it goes by itself from now on.
    m_calls.markGone(given.kept.record >= 0);
    if (m_afterSend)
        m_afterSend();
    // What could not be kept is said at once, naming the mark; a failure of
    // the write after it.
    std::optional<AppError> failure = given.failure;
    auto reportWrite = [this, life = std::weak_ptr<int>(m_life), failure] {
        if (!life.expired() && failure)
            reportFailure(failure->number(), failure->description());
    };
    if (!given.kept.failure.isEmpty())
        m_boxes.warning(outboxtext::keepFailure({true, sent.athlete, sent.mark}, given.kept.record >= 0,
                                                given.kept.failure),
                        reportWrite);
    else
        reportWrite();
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
    const QString text = box.toPlainText();
    const QString keepFailure = m_outbox.sendMessage(message, text);
    box.clear();
    m_view.playSignal();
    if (!keepFailure.isEmpty())
        m_boxes.warning(outboxtext::keepFailure({false, {}, text}, false, keepFailure));
}

} // namespace velmora
