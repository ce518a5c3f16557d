#pragma once

#include "OutboxStore.h"
#include "platform/AppError.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmora {

class ClientSocket;
struct ConnectionSession;
struct SentMark;

// Marks and messages count as delivered only once the server's machine has
// acknowledged their bytes. Each is kept in the store before any byte of it
// is written (a mark together with its journal record), written after
// whatever still waits, and let go once acknowledged. One whose connection
// ends before that waits here and is written again, in order, as soon as the
// next connection counts as up; one that was acknowledged is never written
// again. What an earlier run of the program left in the store goes only once
// the judge agrees; only the judge gives it up.
class Outbox {
public:
    enum class What { Mark, Message };

    Outbox(ClientSocket &socket, const ConnectionSession &session, OutboxStore &store)
        : m_socket(socket), m_session(session), m_store(store) {}

    // What became of a mark the judge sent.
    struct GivenMark {
        KeptMark kept; // what is on disk
        // Its write failed: it waits for the next connection.
        std::optional<AppError> failure;
    };
    // A mark the judge sends: stored with its waiting entry, then written
    // after whatever still waits from earlier connections.
    GivenMark sendMark(const SentMark &mark, const QString &message);
    // A text message: kept, then written. One whose write fails is withdrawn
    // (the judge still has its text) and the failure is thrown. Returns why
    // it could not be kept, empty when it was.
    QString sendMessage(const QString &message, const QString &text);

    // Lets go of what the server's machine has acknowledged.
    void checkAcknowledged();
    // The connection has ended: what it did not acknowledge waits for the next one.
    void connectionEnded();
    // The connection counts as up: what waits is written again, oldest
    // first. Returns how many went.
    int resend();

    // Takes in what an earlier run left in the store (the start sequence).
    void takeLeftOver();
    // The next question for the judge about what waits, once the connection
    // counts as up; empty when there is none to ask, or while one is open.
    // First what an earlier run left; then what was given for another server
    // than the one now connected, naming both.
    QString nextQuestion();
    // The judge's answer to the question open: sent, or given up.
    void answer(bool send);
    // The question closed without the judge's answer (the program ends):
    // what it named stays waiting, to be asked about at the next start.
    void unanswered();

    bool inFlight() const;
    // Something has lost a connection (or a run of the program) and is not yet acknowledged.
    bool waiting() const;
    bool waitingMark() const;
    qsizetype size() const { return m_items.size(); }
    // Marks and messages not known to have reached the server.
    int unreached(What what) const;
    // The warning before the close while anything is not known to have
    // reached the server: what it is and what of it is kept; empty when
    // everything arrived.
    QString closeWarning() const;

private:
    struct Item {
        What what;
        QString message;
        QString athlete;
        QString mark;
        qint64 key = 0;        // the outbox's own key
        qint64 storeKey = -1;  // the store's key; -1: not kept, lost with the program
        int attempt = 0;       // the connection it was last written on
        qint64 end = 0;        // where its last byte stands in that connection's stream
        bool written = false;  // written on the current connection
        bool waited = false;   // has lost a connection: the prompt says so
        bool leftOver = false; // left by an earlier run: goes only when the judge agrees
        QString server = {};   // the server it was given for; empty: not known
        bool named = false;    // named by the question open
    };
    enum class Question { None, LeftOver, OtherServer };

    // Given for another server than the one now connected.
    bool elsewhere(const Item &item) const;

    // Writes, oldest first, what waits and may go; stops at the first failure.
    std::optional<AppError> writeWaiting();

    ClientSocket &m_socket;
    const ConnectionSession &m_session;
    OutboxStore &m_store;
    QList<Item> m_items;
    qint64 m_nextKey = 1;
    bool m_leftOverAnswered = false;
    Question m_open = Question::None;
    QString m_askedServer; // the server the question open names
};

} // namespace velmora
