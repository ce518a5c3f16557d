#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QLineEdit;

namespace velmora {

class ClientSocket;
class LinkView;
class MessageBoxes;
class Outbox;
class RepeatingTimer;
class SteadyClock;
class Timers;

// What the rest of the link reads of the connection. Only Connection writes it.
struct ConnectionSession {
    // The connection counts as up: nothing is sent while it does not.
    bool connected = false;
    // A connection attempt awaits its answer; whatever arrives first is it.
    bool awaitingAnswer = false;
    // Counts the connection attempts: what arrives is marked with the attempt it came over.
    int attempt = 0;
    // The server name of the current attempt, as the judge typed it.
    QString server;
};

// The connection to the competition server as one state machine. It owns
// the reconnect and check ticks (on the timers service), what the indicator
// shows, the sound of a change and the connection's part of the prompt line;
// the dispatch of arrivals tells it what the server said, and the link what
// the outbox holds.
//
//   Down            no connection; the reconnect tick makes an attempt
//   Attempted       the socket is connecting
//   AwaitingAnswer  the socket is connected, the server has not answered
//   Up              the server accepted (or kept silent for kAnswerWaitMs)
//   Refused         the server refused; the next attempt comes after a while
//
// Green means Up. There is one way up (goUp) and one way down (goDown).
class Connection {
public:
    enum class State { Down, Attempted, AwaitingAnswer, Up, Refused };

    struct Controls {
        QLineEdit &serverName;
    };

    // Both ticks come once a second.
    static constexpr int kTickMs = 1000;
    // An attempt still connecting after this long is replaced by a new one:
    // where the system waits longer and longer between its own tries, a
    // fresh attempt finds a healed cable at once.
    static constexpr qint64 kAttemptMs = 2000;
    // After a refusal the next attempt comes this much later.
    static constexpr qint64 kRetryAfterRefusalMs = 5000;
    // A server that accepts the connection but neither accepts nor refuses
    // the workstation for this long is taken as accepting it.
    static constexpr qint64 kAnswerWaitMs = 10000;

    // `session` is written here only; the rest of the link reads it.
    Connection(Controls controls, ConnectionSession &session, LinkView &view, ClientSocket &socket,
               MessageBoxes &boxes, Outbox &outbox, const SteadyClock &clock, Timers &timers);
    ~Connection();

    // The start sequence: the check ticks run from now on.
    void startChecking();
    // Called after each tick, once the tick is done.
    void setAfterTick(std::function<void()> afterTick) { m_afterTick = std::move(afterTick); }

    // The reconnect tick and the check tick.
    void ConnectToServer();
    void CheckConnection();

    // What the server said: accepted the workstation (in its answer or late),
    // refused it, or ended the connection.
    void accepted();
    void refused();
    void serverEnded();
    // The judge changed what the server may have refused: try again at once.
    void settingsChanged();
    // Something in the outbox changed: the prompt says whether anything waits.
    void outboxChanged();

    State state() const { return m_state; }
    const ConnectionSession &session() const { return m_session; }
    bool reconnecting() const;
    bool checking() const;

private:
    // The connection counts as up, answered or not: what waits goes, and
    // what an earlier run left is asked about.
    void cameUp();
    // Asks the outbox's next question, if any; its answer asks the one after.
    void askAboutWhatWaits();
    void answered(bool send);
    // The one way up and the one way down.
    void goUp();
    void goDown(State to, bool reconnect = true);
    void enableReconnect();
    // Runs `tick` once a second on `timer`, each tick trapped on its own.
    void startTicks(RepeatingTimer &timer, void (Connection::*tick)());
    // Ends the socket, after the outbox has seen what was acknowledged.
    void closeSocket();
    bool attemptInProgress(const QString &host) const;
    void sendKeepAlive();

    Controls m_c;
    ConnectionSession &m_session;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    Outbox &m_outbox;
    const SteadyClock &m_clock;
    std::unique_ptr<RepeatingTimer> m_reconnectTimer;
    std::unique_ptr<RepeatingTimer> m_checkTimer;
    std::function<void()> m_afterTick;

    State m_state = State::Down;
    // The server name and the moment of the attempt in progress.
    QString m_host;
    // The last attempt took its port from the server field ("host:port").
    bool m_portFromName = false;
    qint64 m_attemptStartedMs = 0;
    // When the socket of the current attempt was found connected.
    qint64 m_connectedAtMs = 0;
    // No attempt is made before this moment: after a refusal a while later,
    // unless the judge changes the server, the name, the sport or the
    // workstation; after a failed connect request, once the judge has closed
    // its warning.
    qint64 m_retryNotBeforeMs = 0;
    // The refusal has been shown; a refusal again with the same settings is not shown again.
    bool m_refusalShown = false;
};

} // namespace velmora
