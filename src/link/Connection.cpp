#include "Connection.h"

#include "LinkTexts.h"
#include "LinkView.h"
#include "Outbox.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"
#include "platform/SteadyClock.h"
#include "platform/Timers.h"
#include "values/ServerAddress.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace velmora {

Connection::Connection(Controls controls, ConnectionSession &session, LinkView &view, ClientSocket &socket,
                       MessageBoxes &boxes, Outbox &outbox, const SteadyClock &clock, Timers &timers)
    : m_c(controls), m_session(session), m_view(view), m_socket(socket), m_boxes(boxes), m_outbox(outbox),
      m_clock(clock), m_reconnectTimer(timers.create()), m_checkTimer(timers.create()) {}

Connection::~Connection() = default;

void Connection::startTicks(RepeatingTimer &timer, void (Connection::*tick)()) {
    timer.start(std::chrono::milliseconds(kTickMs), [this, tick] {
        passOver([this, tick] { (this->*tick)(); });
        if (m_afterTick)
            m_afterTick();
    });
}

void Connection::startChecking() {
    m_reconnectTimer->stop();
    startTicks(*m_checkTimer, &Connection::CheckConnection);
}

bool Connection::reconnecting() const {
    return m_reconnectTimer->running();
}

bool Connection::checking() const {
    return m_checkTimer->running();
}

void Connection::enableReconnect() {
    // A running timer keeps its cadence.
    if (m_reconnectTimer->running())
        return;
    startTicks(*m_reconnectTimer, &Connection::ConnectToServer);
}

void Connection::closeSocket() {
    // What the server's machine acknowledged is known as delivered before the socket goes.
    m_outbox.connectionEnded();
    m_socket.Close();
}

bool Connection::attemptInProgress(const QString &host) const {
    switch (m_socket.State()) {
    case ClientSocket::sckConnectionPending:
    case ClientSocket::sckResolvingHost:
    case ClientSocket::sckHostResolved:
    case ClientSocket::sckConnecting:
        return host == m_host && m_clock.milliseconds() - m_attemptStartedMs < kAttemptMs;
    default:
        return false;
    }
}

void Connection::ConnectToServer() {
    if (m_warningOpen)
        return;
    QString failure;
    try {
        // Only an empty name counts as none; a name of blanks is tried.
        const QString host = m_c.serverName.text();
        if (m_socket.State() == ClientSocket::sckConnected || host.isEmpty())
            return;
        // An attempt under way is given a little time, and a server that
        // refused is asked again only after a while.
        if (attemptInProgress(host) || m_clock.milliseconds() < m_retryNotBeforeMs)
            return;
        closeSocket();
        // "host:port" names the port too; a plain name keeps the server's own port.
        const ServerAddress address = serverAddress(host);
        m_socket.setRemoteHost(address.host);
        if (address.portGiven || m_portFromName)
            m_socket.setRemotePort(address.port);
        m_portFromName = address.portGiven;
        m_state = State::Attempted;
        m_session.awaitingAnswer = true;
        m_session.connected = false;
        ++m_session.attempt;
        m_session.server = host;
        m_host = host;
        m_attemptStartedMs = m_clock.milliseconds();
        m_socket.Connect();
        return;
    } catch (const std::exception &e) {
        const AppError error = failureOf(e);
        if (error.number() == ClientSocket::kErrBadServerName)
            failure = QStringLiteral("Ошибка ") + QString::number(error.number()) +
                      QStringLiteral(" ,некорректное имя сервера ") + m_c.serverName.text() +
                      QStringLiteral("!");
        else
            failure = failureText(e, u" ,");
    }
    // The reconnect timer stays enabled and tries again after the box.
    m_state = State::Down;
    m_session.awaitingAnswer = false;
    const QScopedValueRollback<bool> open(m_warningOpen, true);
    m_boxes.warningNow(failure);
}

void Connection::CheckConnection() {
    const bool socketUp = m_socket.State() == ClientSocket::sckConnected;
    switch (m_state) {
    case State::Up:
        if (!socketUp) {
            goDown(State::Down);
            return;
        }
        m_outbox.checkAcknowledged();
        outboxChanged();
        sendKeepAlive();
        return;
    case State::AwaitingAnswer:
        if (!socketUp) {
            goDown(State::Down);
            return;
        }
        // A server that keeps silent is taken as accepting, but only after
        // long enough that a slow refusal has come first.
        if (m_clock.milliseconds() - m_connectedAtMs >= kAnswerWaitMs) {
            cameUp();
            sendKeepAlive();
        }
        return;
    case State::Attempted:
        if (socketUp) {
            // Connected, but not yet accepted: still red, nothing sent.
            m_state = State::AwaitingAnswer;
            m_connectedAtMs = m_clock.milliseconds();
            m_reconnectTimer->stop();
            return;
        }
        // An attempt that has failed leaves the connection down.
        if (m_socket.State() == ClientSocket::sckClosed || m_socket.State() == ClientSocket::sckError)
            m_state = State::Down;
        enableReconnect();
        return;
    case State::Down:
    case State::Refused:
        if (socketUp && m_state == State::Down) {
            // A connection this machine did not count (never the case in a
            // running program): it still has to be answered.
            m_state = State::AwaitingAnswer;
            m_connectedAtMs = m_clock.milliseconds();
            return;
        }
        // The look at start is the down look: no sound for it.
        goDown(m_state);
        return;
    }
}

void Connection::sendKeepAlive() {
    try {
        m_socket.SendData(wire::kKeepAlive);
    } catch (...) {
        // A keep-alive that cannot go shows nothing: the next tick finds the socket down.
    }
}

void Connection::goUp() {
    const bool wasUp = m_state == State::Up;
    m_state = State::Up;
    m_session.awaitingAnswer = false;
    m_session.connected = true;
    m_reconnectTimer->stop();
    if (!wasUp) {
        m_view.playSignal();
        m_view.showUpLook();
        m_c.groupLine.clear();
        m_view.setPrompt(linktext::kPromptWaiting);
    }
}

void Connection::goDown(State to, bool reconnect) {
    const bool wasDown = m_state == State::Down || m_state == State::Refused;
    m_state = to;
    m_outbox.connectionEnded();
    if (!m_view.showsDownLook())
        m_view.playSignal();
    m_view.showDownLook();
    m_session.awaitingAnswer = false;
    m_session.connected = false;
    // Each tick while down says so again; the group line and the prompt
    // change only when the connection goes.
    if (!wasDown) {
        m_c.groupLine.clear();
        m_view.setPrompt(linktext::kPromptConnect);
    } else if (m_view.underlyingPrompt() != linktext::kPromptConnect) {
        m_view.setPrompt(linktext::kPromptConnect);
    }
    outboxChanged();
    if (reconnect)
        enableReconnect();
}

void Connection::accepted() {
    m_refusalShown = false;
    cameUp();
}

void Connection::cameUp() {
    goUp();
    // What the last connection did not deliver goes first, in order.
    m_outbox.resend();
    outboxChanged();
    askAboutWhatWaits();
}

void Connection::askAboutWhatWaits() {
    // What an earlier run of the program left waiting, and what was given for
    // another server, go only when the judge says so, each asked once: a
    // connection that comes back while a question is open asks nothing more.
    for (QString question = m_outbox.nextQuestion(); !question.isEmpty();
         question = m_outbox.nextQuestion()) {
        const bool send = m_boxes.questionNow(question);
        // A question the program closed (it is ending) is no answer of the
        // judge's: what it named stays waiting for the next start.
        if (m_boxes.ending()) {
            m_outbox.unanswered();
            return;
        }
        m_outbox.answer(send);
        // The connection may have gone meanwhile, or come back: what was
        // agreed goes now if it is up, else with the next one.
        if (send && m_state == State::Up)
            m_outbox.resend();
        outboxChanged();
    }
}

void Connection::refused() {
    // A refused connection is no connection: it is closed, so that nothing
    // is sent over it and the check never counts it as up. The next attempt
    // comes after a while, or at once when the judge changes the settings.
    closeSocket();
    m_retryNotBeforeMs = m_clock.milliseconds() + kRetryAfterRefusalMs;
    goDown(State::Refused, false);
    // Told once; the same refusal again is only seen in the indicator. The
    // reconnect ticks start after the box.
    if (!m_refusalShown) {
        m_refusalShown = true;
        m_boxes.warningNow(linktext::kRefused);
    }
    enableReconnect();
}

void Connection::serverEnded() {
    closeSocket();
    if (m_view.showsDownLook())
        m_view.playSignal(); // the server's end is always heard
    goDown(State::Down);
}

void Connection::settingsChanged() {
    m_retryNotBeforeMs = 0;
    m_refusalShown = false;
}

void Connection::outboxChanged() {
    m_view.showWaiting(m_outbox.waitingMark() ? linktext::kPromptMarkWaits
                       : m_outbox.waiting()   ? linktext::kPromptMessageWaits
                                              : QString());
}

} // namespace velmora
