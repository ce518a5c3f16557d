#include "ConnectionLifecycle.h"

#include "LinkTexts.h"
#include "LinkView.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "form/frmClient.h"

#include <QScopedValueRollback>

namespace velmora {

void ConnectionLifecycle::ConnectToServer() {
    if (m_warningOpen)
        return;
    frmClient &f = m_form;
    ClientSocket *socket = f.tcpClient;
    QString failure;
    try {
        // Only an empty name counts as none; a name of blanks is tried.
        if (!socket || socket->State() == ClientSocket::sckConnected || f.Text1->text().isEmpty())
            return;
        socket->Close();
        socket->setRemoteHost(f.Text1->text());
        f.state.AwaitingAnswer = true;
        socket->Connect();
        return;
    } catch (const AppError &e) {
        const QString number = QString::number(e.number());
        if (e.number() == ClientSocket::kErrBadServerName)
            failure = QStringLiteral("Ошибка ") + number + QStringLiteral(" ,некорректное имя сервера ") +
                      f.Text1->text() + QStringLiteral("!");
        else
            failure = QStringLiteral("Ошибка ") + number + QStringLiteral(" ,") + e.description();
    } catch (const std::exception &e) {
        failure = QStringLiteral("Ошибка ") + QString::number(kGeneralError) + QStringLiteral(" ,") +
                  QString::fromLocal8Bit(e.what());
    }
    // The reconnect timer stays enabled and tries again after the box.
    const QScopedValueRollback<bool> open(m_warningOpen, true);
    m_services.boxes->warning(failure);
}

void ConnectionLifecycle::CheckConnection() {
    frmClient &f = m_form;
    ClientSocket *socket = f.tcpClient;
    if (socket && socket->State() == ClientSocket::sckConnected) {
        if (f.Label6->text() != linktext::kIndicatorUp)
            linkview::playSignal(f);
        f.state.AwaitingAnswer = false;
        f.state.Connected = true;
        linkview::disableReconnect(f);
        linkview::showUpLook(f);
        if (f.prompt() != linktext::kPromptEnterMark)
            f.setPrompt(linktext::kPromptWaiting);
        try {
            socket->SendData(wire::kKeepAlive);
        } catch (...) {
            // A keep-alive that cannot go shows nothing: the next tick finds the socket down.
        }
        return;
    }
    if (f.Label6->text() != linktext::kIndicatorDown)
        linkview::playSignal(f);
    linkview::showDownLook(f);
    f.Label10->clear();
    f.state.AwaitingAnswer = false;
    f.state.Connected = false;
    f.setPrompt(linktext::kPromptConnect);
    linkview::enableReconnect(f);
}

} // namespace velmora
