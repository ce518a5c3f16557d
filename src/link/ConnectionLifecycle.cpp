#include "ConnectionLifecycle.h"

#include "LinkTexts.h"
#include "LinkView.h"
#include "WireProtocol.h"
#include "form/WorkstationState.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace velmora {

void ConnectionLifecycle::ConnectToServer() {
    if (m_warningOpen)
        return;
    QString failure;
    try {
        // Only an empty name counts as none; a name of blanks is tried.
        if (m_socket.State() == ClientSocket::sckConnected || m_c.Text1.text().isEmpty())
            return;
        m_socket.Close();
        m_socket.setRemoteHost(m_c.Text1.text());
        m_c.state.AwaitingAnswer = true;
        ++m_session.attempt;
        m_session.answerOutstanding = true;
        m_socket.Connect();
        return;
    } catch (const AppError &e) {
        const QString number = QString::number(e.number());
        if (e.number() == ClientSocket::kErrBadServerName)
            failure = QStringLiteral("Ошибка ") + number + QStringLiteral(" ,некорректное имя сервера ") +
                      m_c.Text1.text() + QStringLiteral("!");
        else
            failure = QStringLiteral("Ошибка ") + number + QStringLiteral(" ,") + e.description();
    } catch (const std::exception &e) {
        failure = QStringLiteral("Ошибка ") + QString::number(kGeneralError) + QStringLiteral(" ,") +
                  QString::fromLocal8Bit(e.what());
    }
    // The reconnect timer stays enabled and tries again after the box.
    const QScopedValueRollback<bool> open(m_warningOpen, true);
    m_boxes.warning(failure);
}

void ConnectionLifecycle::CheckConnection() {
    if (m_socket.State() == ClientSocket::sckConnected) {
        if (!m_view.showsUpLook())
            m_view.playSignal();
        m_c.state.AwaitingAnswer = false;
        m_c.state.Connected = true;
        m_view.disableReconnect();
        m_view.showUpLook();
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
    m_c.Label10.clear();
    m_c.state.AwaitingAnswer = false;
    m_c.state.Connected = false;
    m_view.setPrompt(linktext::kPromptConnect);
    m_view.enableReconnect();
}

} // namespace velmora
