#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QLineEdit;

namespace velmora {

class ClientSocket;
class LinkView;
class MessageBoxes;
class Outbox;
class SteadyClock;
struct SharedState;

// What the link knows of the connection beyond the workstation state.
struct ConnectionSession {
    // The connection counts as up: nothing is sent while it does not.
    bool connected = false;
    // A connection attempt awaits its answer; whatever arrives first is it.
    bool awaitingAnswer = false;
    // Counts the connection attempts: what arrives is marked with the attempt it came over.
    int attempt = 0;
    // The server name and the moment of the attempt in progress.
    QString host;
    qint64 attemptStartedMs = 0;
    // After a refusal no attempt is made before this moment, unless the judge
    // changes the server, the name, the sport or the workstation.
    qint64 retryNotBeforeMs = 0;
    // The refusal has been shown; a refusal again with the same settings is not shown again.
    bool refusalShown = false;

    // The judge changed what the server may have refused: try again at once.
    void settingsChanged() {
        retryNotBeforeMs = 0;
        refusalShown = false;
    }
};

// Keeps the workstation connected: the reconnect timer's tick runs
// ConnectToServer, the check timer's tick runs CheckConnection.
class ConnectionLifecycle {
public:
    struct Controls {
        SharedState &state;
        QLineEdit &serverName;
        QLabel &groupLine;
    };

    // A connection attempt is given this long before a new one replaces it
    // (unless the server's name has changed), so a slow link can connect.
    static constexpr qint64 kAttemptMs = 6000;
    // After a refusal the next attempt comes this much later.
    static constexpr qint64 kRetryAfterRefusalMs = 5000;

    ConnectionLifecycle(Controls controls, LinkView &view, ClientSocket &socket, MessageBoxes &boxes,
                        ConnectionSession &session, Outbox &outbox, const SteadyClock &clock)
        : m_c(controls), m_view(view), m_socket(socket), m_boxes(boxes), m_session(session), m_outbox(outbox),
          m_clock(clock) {}

    void ConnectToServer();
    void CheckConnection();

private:
    bool attemptInProgress(const QString &host) const;

    Controls m_c;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    ConnectionSession &m_session;
    Outbox &m_outbox;
    const SteadyClock &m_clock;
    // A failing attempt's warning is open; the ticks meanwhile add no second box.
    bool m_warningOpen = false;
};

} // namespace velmora
