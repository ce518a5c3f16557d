#pragma once

#include "Connection.h"
#include "Dispatch.h"
#include "LinkControls.h"
#include "LinkView.h"
#include "Outbox.h"
#include "Sending.h"

#include <QObject>
#include <memory>

namespace velmora {

class ClientSocket;
class Clock;
class LinkCalls;
class MessageBoxes;
class OutboxStore;
class PromptLine;
class RepeatingTimer;
class SteadyClock;
class Timers;

// The server link: the connection's state machine (reconnect and check
// ticks), dispatch of what the server sends, sending marks and messages, and
// the outbox of what the server's machine has not yet acknowledged, kept in
// the store given.
class Link : public QObject {
    Q_OBJECT
public:
    // The prompt line is shared with the mark entry: the link says the
    // connection's part of it and what waits to be sent.
    Link(const LinkControls &controls, PromptLine &prompt, ClientSocket &socket, MessageBoxes &boxes,
         LinkCalls &calls, const Clock &clock, const SteadyClock &steadyClock, Timers &timers,
         OutboxStore &store, QObject *parent = nullptr);
    ~Link() override;

    Connection &connection() { return m_connection; }
    Dispatch &dispatch() { return m_dispatch; }
    Sending &sending() { return m_sending; }
    Outbox &outbox() { return m_outbox; }
    const ConnectionSession &session() const { return m_session; }

    // The start sequence: what an earlier run left waiting is taken in, and
    // the connection checks run from now on.
    void start();

    // The judge chose another sport or workstation: a server that refused may think again.
    void settingsChanged() { m_connection.settingsChanged(); }

    // The warning before the close while anything is not known to have
    // reached the server (what is kept, what would be lost); empty when
    // everything arrived.
    QString closeWarning();

    // The closing message; fails (AppError 40006) when the socket is not connected.
    void SendClosing();

    // How often the acknowledgement of what was sent is looked at.
    static constexpr int kAcknowledgementCheckMs = 50;

private:
    void watchAcknowledgement();

    ClientSocket &m_socket;
    PromptLine &m_prompt;
    ConnectionSession m_session;
    Outbox m_outbox;
    LinkView m_view;
    Connection m_connection;
    Dispatch m_dispatch;
    Sending m_sending;
    std::unique_ptr<RepeatingTimer> m_acknowledgementTimer;
};

} // namespace velmora
