#include "Dispatch.h"

#include "Connection.h"
#include "LinkCalls.h"
#include "LinkTexts.h"
#include "LinkView.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"
#include "values/MarkRequest.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Failures of a request that cannot be completed, numbered as the server's
// side has always known them: overflow, a field missing, a value out of range.
constexpr int kErrOverflow = 6;
constexpr int kErrSubscript = 9;
constexpr int kErrInvalidProperty = 380;

AppError missingField() {
    return AppError(kErrSubscript, QStringLiteral("Subscript out of range"));
}

} // namespace

namespace {

bool isRequest(wire::Kind kind) {
    return kind == wire::Kind::Member || kind == wire::Kind::AnswerRequest;
}

// Messages that never open a box; they need not wait for one to close.
bool opensNoBox(wire::Kind kind) {
    switch (kind) {
    case wire::Kind::Get:
    case wire::Kind::Acceptance:
    case wire::Kind::LateAcceptance:
    case wire::Kind::SrvCanceled:
        return true;
    default:
        return false;
    }
}

} // namespace

Dispatch::Dispatch(LinkView &view, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
                   Connection &connection, Timers &timers)
    : m_view(view), m_socket(socket), m_boxes(boxes), m_calls(calls), m_connection(connection),
      m_session(connection.session()), m_holdTimer(timers.create()) {}

void Dispatch::followConnection() {
    // Each connection is a stream of its own, whose first message is its answer.
    if (m_readerAttempt == m_session.attempt)
        return;
    m_readerAttempt = m_session.attempt;
    m_reader.startConnection();
    m_holdTimer->stop();
}

void Dispatch::takeArrival() {
    if (m_socket.State() != ClientSocket::sckConnected)
        return;
    const QString read = m_socket.GetData();
    // An arrival that brings nothing is no message.
    if (read.isEmpty())
        return;
    followConnection();
    const bool held = m_reader.holding();
    const bool heldText = m_reader.holdsText();
    const QList<wire::Message> messages = m_reader.take(read, m_session.awaitingAnswer);
    enqueue(messages);
    // Held text waits for its rest a bounded time from when it was first
    // held; a read that completes a message, or begins to hold text after a
    // message that may have gone on, starts the wait anew for what it leaves
    // held. The rest of a group never prolongs it.
    const bool completed = std::any_of(messages.cbegin(), messages.cend(), [](const wire::Message &m) {
        return m.kind != wire::Kind::GroupRest;
    });
    if (!m_reader.holding())
        m_holdTimer->stop();
    else if (!held || completed || (!heldText && m_reader.holdsText()))
        startHold();
    handleQueue();
}

void Dispatch::startHold() {
    // The timers are precise: the hold is a promise to the server's timing, not a hint.
    m_holdTimer->start(std::chrono::milliseconds(m_reader.holdMilliseconds()), [this] {
        m_holdTimer->stop();
        passOver([this] { releaseHeld(); });
    });
}

void Dispatch::releaseHeld() {
    if (m_readerAttempt != m_session.attempt)
        return;
    enqueue(m_reader.release());
    handleQueue();
}

void Dispatch::enqueue(const QList<wire::Message> &messages) {
    for (const wire::Message &message : messages) {
        if (m_queue.size() >= kMostQueued || m_queuedChars + message.text.size() > kMostQueuedChars)
            return;
        m_queue.append({m_readerAttempt, message});
        m_queuedChars += message.text.size();
    }
}

qsizetype Dispatch::nextToHandle() const {
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        const wire::Kind kind = m_queue.at(i).message.kind;
        if (i == 0 && !(m_requestBoxOpen && isRequest(kind)))
            return 0;
        // Behind a request that waits for the open request box, only what
        // opens no box goes ahead.
        if (i > 0 && opensNoBox(kind))
            return i;
    }
    return -1;
}

void Dispatch::handleQueue() {
    // A server that keeps sending while the judge reads a box would otherwise
    // stack boxes without end: beyond a few, its messages wait for the boxes to close.
    if (m_depth >= kMostNestedArrivals)
        return;
    const QScopedValueRollback<int> depth(m_depth, m_depth + 1);
    for (qsizetype i = nextToHandle(); i >= 0; i = nextToHandle()) {
        const Queued next = m_queue.takeAt(i);
        m_queuedChars -= next.message.text.size();
        if (next.message.kind == wire::Kind::SrvCanceled && next.attempt == m_session.attempt)
            voidEndedRequests(i, next.attempt);
        handleTrapped(next);
    }
}

void Dispatch::voidEndedRequests(qsizetype endAt, int attempt) {
    // The server has ended the requests it sent before its end, and nothing
    // comes after the end over that connection; its messages that wait
    // behind an open box are still shown, in order.
    for (qsizetype i = m_queue.size() - 1; i >= 0; --i) {
        const Queued &queued = m_queue.at(i);
        const wire::Kind kind = queued.message.kind;
        if (queued.attempt != attempt || (i < endAt && !isRequest(kind) && kind != wire::Kind::GroupRest))
            continue;
        m_queuedChars -= queued.message.text.size();
        m_queue.removeAt(i);
    }
}

void Dispatch::handleTrapped(const Queued &queued) {
    QString failure;
    try {
        handle(queued);
        return;
    } catch (const std::exception &e) {
        const AppError error = failureOf(e);
        failure = QString::number(error.number()) + QStringLiteral(": ") + error.description();
    }
    m_boxes.warningNow(linktext::kReceiveError + failure);
}

void Dispatch::handle(const Queued &queued) {
    const QString &text = queued.message.text;
    // The answer and the end of a connection that has since been given up
    // say nothing about the connection now in use.
    const bool earlierConnection = queued.attempt != m_session.attempt;
    const wire::Kind kind = queued.message.kind;
    if (kind != wire::Kind::GroupRest)
        m_groupMayGoOn = false;
    switch (kind) {
    case wire::Kind::Refusal:
        if (!earlierConnection)
            m_connection.refused();
        return;
    case wire::Kind::Acceptance:
    case wire::Kind::LateAcceptance:
        // Early or late, the server's acceptance is what brings the connection up.
        if (!earlierConnection)
            m_connection.accepted();
        return;
    case wire::Kind::GroupRest:
        completeGroup(text);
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
        m_boxes.informationNow(text);
        return;
    case wire::Kind::ErrField:
        rejectMark();
        return;
    case wire::Kind::Get:
        m_view.playSignal();
        m_calls.emptyMark();
        return;
    case wire::Kind::NotReplay:
    case wire::Kind::Other:
        return;
    }
}

void Dispatch::endConnection() {
    m_connection.serverEnded();
    m_calls.forgetAthlete();
}

void Dispatch::rejectMark() {
    m_view.playSignal();
    const QString warning = QStringLiteral("Поле ") + m_calls.chosenWorkstationName() +
                            QStringLiteral(" недопустимо для оценки выступления ") +
                            m_calls.requestAthlete() + QStringLiteral("!\r") +
                            QStringLiteral("Измените настройки рабочего места и повторите отправку!");
    m_calls.showWorkstationChoice();
    m_boxes.warningNow(warning);
}

void Dispatch::showRequest(const QString &text, RequestForm form) {
    const wire::Request fields(text);

    // A request is applied whole or not at all: every field it needs is
    // checked before anything changes. A repeated request for the athlete
    // shown needs no group: it changes nothing but, perhaps, the sport.
    const bool sameAthlete = fields.athlete() == m_calls.requestAthlete();
    if (!fields.hasField(1) || (!fields.hasField(2) && !sameAthlete))
        throw missingField();
    MarkRequest request{fields.athlete(), m_calls.chosenSport(), text.section(QLatin1Char('|'), 2, 2)};
    const double sport = fields.sportValue();
    if (sport != static_cast<double>(request.sport)) {
        const double rounded = wire::roundHalfEven(sport);
        if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0)
            throw AppError(kErrOverflow, QStringLiteral("Overflow"));
        request.sport = static_cast<int>(rounded);
        if (!m_calls.chooseSport(request.sport))
            throw AppError(kErrInvalidProperty, QStringLiteral("Invalid property value"));
    }

    // The athlete already shown: nothing more to do.
    if (sameAthlete || !m_calls.showRequest(request))
        return;
    // A group that ran to the end of the read may go on in the next one.
    m_groupMayGoOn = fields.fieldCount() == 3;
    m_view.setPrompt(linktext::kPromptEnterMark);

    // Ready to send; the judge is told.
    if (form == RequestForm::Answer)
        m_calls.enableSending();
    m_view.playSignal();
    {
        const QScopedValueRollback<bool> open(m_requestBoxOpen, true);
        m_boxes.warningNow(QStringLiteral("Запрос от Секретаря") + QStringLiteral("\r\r") +
                           QStringLiteral("Прошу прислать оценки ") + request.athlete);
    }

    // A request for a new athlete opens a new mark once its box is closed,
    // whether it came by itself or inside the connection answer.
    m_calls.openMark();
}

void Dispatch::completeGroup(const QString &rest) {
    if (!m_groupMayGoOn)
        return;
    // The group ends at a "|"; what follows it is not read.
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    m_groupMayGoOn = bar < 0;
    m_calls.continueRequestGroup(bar < 0 ? rest : rest.left(bar));
}

} // namespace velmora
