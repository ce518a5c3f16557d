#include "Dispatch.h"

#include "LinkTexts.h"
#include "LinkView.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "form/frmClient.h"

#include <QScopedValueRollback>

#include <cmath>

namespace velmora {

namespace {

// Failures numbered as the toolkit numbers them.
constexpr int kErrOverflow = 6;
constexpr int kErrSubscript = 9;
constexpr int kErrInvalidProperty = 380;

// Messages that follow one another in a single read are handled one by one,
// up to this many, so that a flood of short keywords cannot hold the workstation.
constexpr int kMostMessagesPerRead = 8;

// An arrival is handled at once even while the box of an earlier one is open,
// but only this many deep: a server that keeps sending while the judge reads
// a box would otherwise stack boxes without end until the program fails.
// Further data waits in the socket and is read when the innermost box closes.
constexpr int kMostNestedArrivals = 4;

AppError missingField() {
    return AppError(kErrSubscript, QStringLiteral("Subscript out of range"));
}

} // namespace

void Dispatch::onDataArrival() {
    if (m_depth >= kMostNestedArrivals) {
        m_heldBack = true;
        return;
    }
    const QScopedValueRollback<int> depth(m_depth, m_depth + 1);
    do {
        m_heldBack = false;
        ClientSocket *socket = m_form.tcpClient;
        if (!socket || socket->State() != ClientSocket::sckConnected)
            return;
        const QString message = socket->GetData();
        // An arrival that brings nothing is no message.
        if (!message.isEmpty())
            handleTrapped(message);
    } while (m_heldBack);
}

void Dispatch::handleTrapped(const QString &message) {
    QString failure;
    try {
        handle(message);
        return;
    } catch (const AppError &e) {
        failure = QString::number(e.number()) + QStringLiteral(": ") + e.description();
    } catch (const std::exception &e) {
        failure = QString::number(kGeneralError) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    }
    m_services.boxes->warning(linktext::kReceiveError + failure);
}

void Dispatch::handle(const QString &message) {
    if (m_form.state.AwaitingAnswer)
        handleAnswer(message);
    else
        handleKeywords(message);
}

void Dispatch::handleAnswer(const QString &message) {
    frmClient &f = m_form;
    const wire::ConnectionAnswer answer = wire::parseConnectionAnswer(message);
    if (!answer.accepted) {
        // Refused: the socket stays open; the check finds out what the server does with it.
        linkview::showDownLook(f);
        f.Label10->clear();
        f.state.AwaitingAnswer = false;
        f.state.Connected = false;
        f.setPrompt(linktext::kPromptConnect);
        m_services.boxes->warning(linktext::kRefused);
        linkview::enableReconnect(f);
        return;
    }
    f.state.AwaitingAnswer = false;
    f.state.Connected = true;
    linkview::disableReconnect(f);
    linkview::playSignal(f);
    linkview::showUpLook(f);
    f.Label10->clear();
    f.setPrompt(linktext::kPromptWaiting);
    if (answer.request) {
        handleRequest(*answer.request, RequestForm::Answer);
        return;
    }
    // A message sent right after a bare acceptance may share its read.
    if (const auto next = wire::followingMessage(answer.rest))
        handleKeywords(*next);
}

void Dispatch::handleKeywords(QString message) {
    frmClient &f = m_form;
    for (int round = 0; round < kMostMessagesPerRead; ++round) {
        // Keep-alive answers around a message are no part of it.
        const QString text = wire::withoutKeepAliveAnswers(message);
        const wire::Kind kind = wire::classify(text);
        const QString rest = text.sliced(wire::keywordLength(kind));
        switch (kind) {
        case wire::Kind::SrvCanceled:
            if (f.tcpClient)
                f.tcpClient->Close();
            f.Label6->setText(linktext::kIndicatorDown);
            f.Label10->clear();
            f.setLabel6Background(QColor(255, 0, 0));
            f.state.AwaitingAnswer = false;
            f.state.Connected = false;
            linkview::playSignal(f);
            f.txtOutput->clear();
            f.setPrompt(linktext::kPromptConnect);
            f.Label10->clear();
            linkview::enableReconnect(f);
            return; // the connection is closed: nothing after it is read
        case wire::Kind::Msg:
            linkview::playSignal(f);
            m_services.boxes->information(rest);
            return;
        case wire::Kind::ErrField: {
            linkview::playSignal(f);
            const QString warning = QStringLiteral("Поле ") + f.Combo1->currentText() +
                                    QStringLiteral(" недопустимо для оценки выступления ") +
                                    f.txtOutput->text() + QStringLiteral("!\r") +
                                    QStringLiteral("Измените настройки рабочего места и повторите отправку!");
            f.SSTab1->setCurrentIndex(0);
            f.Combo1->setFocus(Qt::OtherFocusReason);
            m_services.boxes->warning(warning);
            break;
        }
        case wire::Kind::Get:
            linkview::playSignal(f);
            f.txtSend->clear();
            break;
        case wire::Kind::NotReplay:
            break;
        case wire::Kind::Member:
            handleRequest(rest, RequestForm::Member);
            return;
        case wire::Kind::Other:
            return;
        }
        // The content of the message just handled is not read; a message that
        // directly follows it in the same read is handled next.
        const auto next = wire::followingMessage(rest);
        if (!next)
            return;
        message = *next;
    }
}

void Dispatch::handleRequest(const QString &text, RequestForm form) {
    frmClient &f = m_form;
    const wire::Request request(text);

    // 1. The sport named by the request.
    if (!request.hasField(1))
        throw missingField();
    const double sport = request.sportValue();
    if (sport != static_cast<double>(f.Combo2->currentIndex())) {
        const double rounded = wire::roundHalfEven(sport);
        if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0)
            throw AppError(kErrOverflow, QStringLiteral("Overflow"));
        const int index = static_cast<int>(rounded);
        if (index < 0 || index >= f.Combo2->count())
            throw AppError(kErrInvalidProperty, QStringLiteral("Invalid property value"));
        f.setListIndex(f.Combo2, index);
    }

    // 2. The athlete already shown: nothing more to do.
    const QString athlete = request.athlete();
    if (f.txtOutput->text() == athlete)
        return;

    // 3 - 6. The new athlete, the group and the prompt.
    f.txtOutput->setText(athlete);
    f.txtSend->clear();
    if (!request.hasField(2))
        throw missingField();
    f.state.CurrentGroup = request.group();
    f.setPrompt(linktext::kPromptEnterMark);
    f.Label10->setText(f.state.CurrentGroup + QStringLiteral(". "));

    // 7 - 10. Ready to send; the mark page in front; the judge is told.
    if (form == RequestForm::Answer)
        f.Command1->setEnabled(true);
    f.SSTab1->setCurrentIndex(1);
    linkview::playSignal(f);
    m_services.boxes->warning(QStringLiteral("Запрос от Секретаря") + QStringLiteral("\r\r") +
                              QStringLiteral("Прошу прислать оценки ") + athlete);

    // 11. A request of its own opens a new mark.
    if (form == RequestForm::Member) {
        f.state.MarkSent = false;
        f.Command1->setEnabled(true);
    }
}

} // namespace velmora
