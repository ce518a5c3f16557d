#include "Dispatch.h"

#include "ConnectionLifecycle.h"
#include "LinkCalls.h"
#include "LinkTexts.h"
#include "LinkView.h"
#include "form/TabControl.h"
#include "form/WorkstationState.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <cmath>

namespace velmora {

namespace {

// Failures numbered as the toolkit numbers them.
constexpr int kErrOverflow = 6;
constexpr int kErrSubscript = 9;
constexpr int kErrInvalidProperty = 380;

AppError missingField() {
    return AppError(kErrSubscript, QStringLiteral("Subscript out of range"));
}

} // namespace

void Dispatch::takeArrival() {
    if (m_socket.State() != ClientSocket::sckConnected)
        return;
    const QString read = m_socket.GetData();
    // An arrival that brings nothing is no message.
    if (read.isEmpty())
        return;
    // The first read of a connection is its answer, even when the check tick
    // has stopped waiting for it.
    wire::ReadAs as = wire::ReadAs::Keywords;
    if (m_c.state.AwaitingAnswer)
        as = wire::ReadAs::Answer;
    else if (m_session.answerOutstanding)
        as = wire::ReadAs::LateAnswer;
    m_session.answerOutstanding = false;
    if (as == wire::ReadAs::Answer)
        m_c.state.AwaitingAnswer = false;
    enqueue(wire::readMessages(read, as));
    handleQueue();
}

void Dispatch::enqueue(const QList<wire::Message> &messages) {
    for (const wire::Message &message : messages) {
        if (m_queue.size() >= kMostQueued || m_queuedChars + message.text.size() > kMostQueuedChars)
            return;
        m_queue.append({m_session.attempt, message});
        m_queuedChars += message.text.size();
    }
}

void Dispatch::handleQueue() {
    // A server that keeps sending while the judge reads a box would otherwise
    // stack boxes without end: beyond a few, its messages wait for the boxes to close.
    if (m_depth >= kMostNestedArrivals)
        return;
    const QScopedValueRollback<int> depth(m_depth, m_depth + 1);
    while (!m_queue.isEmpty()) {
        const Queued next = m_queue.takeFirst();
        m_queuedChars -= next.message.text.size();
        handleTrapped(next);
    }
}

void Dispatch::handleTrapped(const Queued &queued) {
    QString failure;
    try {
        handle(queued);
        return;
    } catch (const AppError &e) {
        failure = QString::number(e.number()) + QStringLiteral(": ") + e.description();
    } catch (const std::exception &e) {
        failure = QString::number(kGeneralError) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what());
    }
    m_boxes.warning(linktext::kReceiveError + failure);
}

void Dispatch::handle(const Queued &queued) {
    const QString &text = queued.message.text;
    // The answer and the end of a connection that has since been given up
    // say nothing about the connection now in use.
    const bool earlierConnection = queued.attempt != m_session.attempt;
    switch (queued.message.kind) {
    case wire::Kind::Refusal:
        if (!earlierConnection)
            refuse();
        return;
    case wire::Kind::Acceptance:
        if (!earlierConnection)
            accept();
        return;
    case wire::Kind::SrvCanceled:
        if (!earlierConnection)
            endConnection();
        return;
    case wire::Kind::AnswerRequest:
        showRequest(text, RequestForm::Answer);
        return;
    case wire::Kind::Member:
        showRequest(text, RequestForm::Member);
        return;
    case wire::Kind::Msg:
        m_view.playSignal();
        m_boxes.information(text);
        return;
    case wire::Kind::ErrField:
        rejectMark();
        return;
    case wire::Kind::Get:
        m_view.playSignal();
        m_c.txtSend.clear();
        return;
    case wire::Kind::NotReplay:
    case wire::Kind::Other:
        return;
    }
}

void Dispatch::refuse() {
    // The socket stays open; the check finds out what the server does with it.
    m_view.showDownLook();
    m_c.Label10.clear();
    m_c.state.AwaitingAnswer = false;
    m_c.state.Connected = false;
    m_view.setPrompt(linktext::kPromptConnect);
    m_boxes.warning(linktext::kRefused);
    m_view.enableReconnect();
}

void Dispatch::accept() {
    m_c.state.AwaitingAnswer = false;
    m_c.state.Connected = true;
    m_view.disableReconnect();
    m_view.playSignal();
    m_view.showUpLook();
    m_c.Label10.clear();
    m_view.setPrompt(linktext::kPromptWaiting);
}

void Dispatch::endConnection() {
    m_socket.Close();
    // Nothing that came after the end over that connection is handled.
    m_queue.clear();
    m_queuedChars = 0;
    m_view.showDownLook();
    m_c.Label10.clear();
    m_c.state.AwaitingAnswer = false;
    m_c.state.Connected = false;
    m_view.playSignal();
    m_c.txtOutput.clear();
    m_view.setPrompt(linktext::kPromptConnect);
    // Emptied a second time after the prompt, as the server's end has always done; deliberate.
    m_c.Label10.clear();
    m_view.enableReconnect();
}

void Dispatch::rejectMark() {
    m_view.playSignal();
    const QString warning = QStringLiteral("Поле ") + m_c.Combo1.currentText() +
                            QStringLiteral(" недопустимо для оценки выступления ") + m_c.txtOutput.text() +
                            QStringLiteral("!\r") +
                            QStringLiteral("Измените настройки рабочего места и повторите отправку!");
    m_c.SSTab1.setCurrentIndex(0);
    m_c.Combo1.setFocus(Qt::OtherFocusReason);
    m_boxes.warning(warning);
}

void Dispatch::showRequest(const QString &text, RequestForm form) {
    const wire::Request request(text);

    // The sport named by the request.
    if (!request.hasField(1))
        throw missingField();
    const double sport = request.sportValue();
    if (sport != static_cast<double>(m_c.Combo2.currentIndex())) {
        const double rounded = wire::roundHalfEven(sport);
        if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0)
            throw AppError(kErrOverflow, QStringLiteral("Overflow"));
        const int index = static_cast<int>(rounded);
        if (index < 0 || index >= m_c.Combo2.count())
            throw AppError(kErrInvalidProperty, QStringLiteral("Invalid property value"));
        m_calls.chooseSport(index);
    }

    // The athlete already shown: nothing more to do.
    const QString athlete = request.athlete();
    if (m_c.txtOutput.text() == athlete)
        return;

    // The new athlete, the group and the prompt.
    m_c.txtOutput.setText(athlete);
    m_c.txtSend.clear();
    if (!request.hasField(2))
        throw missingField();
    m_c.state.CurrentGroup = request.group();
    m_view.setPrompt(linktext::kPromptEnterMark);
    m_c.Label10.setText(m_c.state.CurrentGroup + QStringLiteral(". "));

    // Ready to send; the mark page in front; the judge is told.
    if (form == RequestForm::Answer)
        m_c.Command1.setEnabled(true);
    m_c.SSTab1.setCurrentIndex(1);
    m_view.playSignal();
    m_boxes.warning(QStringLiteral("Запрос от Секретаря") + QStringLiteral("\r\r") +
                    QStringLiteral("Прошу прислать оценки ") + athlete);

    // A request of its own opens a new mark once its box is closed.
    if (form == RequestForm::Member) {
        m_c.state.MarkSent = false;
        m_c.Command1.setEnabled(true);
    }
}

} // namespace velmora
