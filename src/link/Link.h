#pragma once

#include "ConnectionLifecycle.h"
#include "Dispatch.h"
#include "LinkControls.h"
#include "LinkView.h"
#include "Sending.h"

#include <QObject>

namespace velmora {

class ClientSocket;
class LinkCalls;
class MessageBoxes;

// The server link: connection lifecycle (reconnect and check timers),
// dispatch of what the server sends, sending marks and messages.
class Link : public QObject {
    Q_OBJECT
public:
    Link(const LinkControls &controls, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
         QObject *parent = nullptr);

    ConnectionLifecycle &lifecycle() { return m_lifecycle; }
    Dispatch &dispatch() { return m_dispatch; }
    Sending &sending() { return m_sending; }

    // The closing message; fails (AppError 40006) when the socket is not connected.
    void SendClosing();

private:
    ClientSocket &m_socket;
    ConnectionSession m_session;
    LinkView m_view;
    ConnectionLifecycle m_lifecycle;
    Dispatch m_dispatch;
    Sending m_sending;
};

} // namespace velmora
