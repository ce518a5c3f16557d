#pragma once

#include "OutboxStore.h"

#include <QList>
#include <QString>

namespace velmora {

class ClientSocket;
struct ConnectionSession;

// Marks and messages written to the socket count as delivered only once the
// server's machine has acknowledged their bytes. One whose connection ends
// before that waits here and is sent again, in order, after the next accepting
// connection answer; one that was acknowledged is never sent again. Everything
// here is also kept in the store until acknowledged: what an earlier run of the
// program left is sent only once the judge agrees.
class Outbox {
public:
    enum class What { Mark, Message };

    Outbox(ClientSocket &socket, const ConnectionSession &session, OutboxStore &store)
        : m_socket(socket), m_session(session), m_store(store) {}

    // A message SendData has just written on the current connection; returns
    // its key for recordStored.
    qint64 track(What what, const QString &message, const QString &athlete = {}, const QString &mark = {});
    // The journal's record of a tracked mark.
    void recordStored(qint64 key, qint64 recordId);
    // Lets go of what the server's machine has acknowledged.
    void checkAcknowledged();
    // The connection has ended: what it did not acknowledge waits for the next one.
    void connectionEnded();
    // The next connection has been accepted: what waits is sent again.
    // Returns how many went.
    int resend();

    // Takes in what an earlier run left in the store (the start sequence).
    void takeLeftOver();
    // The question about what an earlier run left, once; empty when there is none to ask.
    QString leftOverQuestion() const;
    // The judge's answer: sent with the rest, or given up.
    void answerLeftOver(bool send);

    bool inFlight() const;
    // Something has lost a connection (or a run of the program) and is not yet acknowledged.
    bool waiting() const;
    bool waitingMark() const;
    qsizetype size() const { return m_items.size(); }
    // Marks and messages not known to have reached the server.
    int unreached(What what) const;

private:
    struct Item {
        What what;
        QString message;
        QString athlete;
        QString mark;
        qint64 key = 0;        // the outbox's own key
        qint64 storeKey = -1;  // the store's key
        int attempt = 0;       // the connection it was last written on
        qint64 end = 0;        // where its last byte stands in that connection's stream
        bool written = true;   // false while it waits for a connection
        bool waited = false;   // has lost a connection: the prompt says so
        bool leftOver = false; // left by an earlier run: goes only when the judge agrees
    };

    ClientSocket &m_socket;
    const ConnectionSession &m_session;
    OutboxStore &m_store;
    QList<Item> m_items;
    qint64 m_nextKey = 1;
    bool m_leftOverAsked = false;
};

} // namespace velmora
