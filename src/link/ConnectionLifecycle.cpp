#include "ConnectionLifecycle.h"

#include "LinkTexts.h"
#include "LinkView.h"
#include "Outbox.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"
#include "platform/SteadyClock.h"
#include "values/SharedState.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace velmora {

bool ConnectionLifecycle::attemptInProgress(const QString &host) const {
    switch (m_socket.State()) {
    case ClientSocket::sckConnectionPending:
    case ClientSocket::sckResolvingHost:
    case ClientSocket::sckHostResolved:
    case ClientSocket::sckConnecting:
        return host == m_session.host && m_clock.milliseconds() - m_session.attemptStartedMs < kAttemptMs;
    default:
        return false;
    }
}

void ConnectionLifecycle::ConnectToServer() {
    if (m_warningOpen)
        return;
    QString failure;
    try {
        // Only an empty name counts as none; a name of blanks is tried.
        const QString host = m_c.serverName.text();
        if (m_socket.State() == ClientSocket::sckConnected || host.isEmpty())
            return;
        // An attempt under way over a slow link is not cut short, and a
        // server that refused is asked again only after a while.
        if (attemptInProgress(host) || m_clock.milliseconds() < m_session.retryNotBeforeMs)
            return;
        m_outbox.connectionEnded();
        m_socket.Close();
        m_socket.setRemoteHost(host);
        m_session.awaitingAnswer = true;
        ++m_session.attempt;
        m_session.host = host;
        m_session.attemptStartedMs = m_clock.milliseconds();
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
    const QScopedValueRollback<bool> open(m_warningOpen, true);
    m_boxes.warning(failure);
}

void ConnectionLifecycle::CheckConnection() {
    if (m_socket.State() == ClientSocket::sckConnected) {
        if (!m_view.showsUpLook())
            m_view.playSignal();
        m_session.awaitingAnswer = false;
        m_session.connected = true;
        m_view.disableReconnect();
        m_view.showUpLook();
        m_outbox.checkAcknowledged();
        if (m_view.prompt() != linktext::kPromptEnterMark)
            m_view.setPrompt(linktext::kPromptWaiting);
        try {
            m_socket.SendData(wire::kKeepAlive);
        } catch (...) {
            // A keep-alive that cannot go shows nothing: the next tick finds the socket down.
        }
        return;
    }
    if (!m_view.showsDownLook())
        m_view.playSignal();
    m_view.showDownLook();
    m_c.groupLine.clear();
    m_session.awaitingAnswer = false;
    m_session.connected = false;
    m_outbox.connectionEnded();
    m_view.showDownPrompt();
    m_view.enableReconnect();
}

} // namespace velmora
