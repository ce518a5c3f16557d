#pragma once

#include <QList>
#include <QString>

namespace velmora {

class ClientSocket;
struct ConnectionSession;

// Marks and messages written to the socket count as delivered only once the
// server's machine has acknowledged their bytes. One whose connection ends
// before that waits here and is sent again, in order, after the next accepting
// connection answer; one that was acknowledged is never sent again.
class Outbox {
public:
    enum class What { Mark, Message };

    Outbox(ClientSocket &socket, const ConnectionSession &session) : m_socket(socket), m_session(session) {}

    // A message SendData has just written on the current connection.
    void track(What what, const QString &message);
    // Lets go of what the server's machine has acknowledged.
    void checkAcknowledged();
    // The connection has ended: what it did not acknowledge waits for the next one.
    void connectionEnded();
    // The next connection has been accepted: what waits is sent again.
    // Returns how many went.
    int resend();

    bool inFlight() const;
    bool waiting() const;
    bool waitingMark() const;
    qsizetype size() const { return m_items.size(); }

private:
    struct Item {
        What what;
        QString message;
        int attempt = 0;     // the connection it was last written on
        qint64 end = 0;      // where its last byte stands in that connection's stream
        bool written = true; // false while it waits for a connection
    };

    ClientSocket &m_socket;
    const ConnectionSession &m_session;
    QList<Item> m_items;
};

} // namespace velmora
