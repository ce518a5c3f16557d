#pragma once

#include "ConnectionLifecycle.h"
#include "Dispatch.h"
#include "LinkControls.h"
#include "LinkView.h"
#include "Outbox.h"
#include "Sending.h"

#include <QObject>
#include <QTimer>

namespace velmora {

class ClientSocket;
class Clock;
class LinkCalls;
class MessageBoxes;
class SteadyClock;

// The server link: connection lifecycle (reconnect and check timers),
// dispatch of what the server sends, sending marks and messages, and the
// outbox of what the server's machine has not yet acknowledged.
class Link : public QObject {
    Q_OBJECT
public:
    Link(const LinkControls &controls, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
         const Clock &clock, const SteadyClock &steadyClock, QObject *parent = nullptr);

    ConnectionLifecycle &lifecycle() { return m_lifecycle; }
    Dispatch &dispatch() { return m_dispatch; }
    Sending &sending() { return m_sending; }
    Outbox &outbox() { return m_outbox; }
    ConnectionSession &session() { return m_session; }

    // The judge chose another sport or workstation: a server that refused may think again.
    void settingsChanged() { m_session.settingsChanged(); }

    // The closing message; fails (AppError 40006) when the socket is not connected.
    void SendClosing();

    // How often the acknowledgement of what was sent is looked at.
    static constexpr int kAcknowledgementCheckMs = 50;

private:
    void watchAcknowledgement();

    ClientSocket &m_socket;
    ConnectionSession m_session;
    Outbox m_outbox;
    LinkView m_view;
    ConnectionLifecycle m_lifecycle;
    Dispatch m_dispatch;
    Sending m_sending;
    QTimer m_acknowledgementTimer;
};

} // namespace velmora
