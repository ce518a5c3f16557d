#pragma once

#include "StreamReader.h"
#include "WireProtocol.h"
#include "platform/Timers.h"

#include <QList>
#include <QString>

#include <memory>

namespace velmora {

class ClientSocket;
class LinkCalls;
class LinkView;
class MessageBoxes;
class Outbox;
class Connection;
struct ConnectionSession;

// Handles what the competition server sends: the connection answer, its
// requests for marks, messages, rejections and the end of the connection.
// Every arrival is read at once into the connection's stream reader, and the
// messages it completes are queued in order. The boxes of arrivals (a
// request, a message, a rejected mark, a receive error) open one at a time:
// while one is open, every message that would open another waits, in order,
// until the judge closes it; what opens none (the connection's acceptance,
// its end, "get") is handled at once.
class Dispatch {
public:
    Dispatch(LinkView &view, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
             Connection &connection, Timers &timers);

    // The socket's arrival event: reads everything received and handles it.
    void takeArrival();

    // Messages read and not yet handled.
    qsizetype queued() const { return m_queue.size(); }
    // Held text waits for its rest (see StreamReader::holdMilliseconds).
    bool holding() const { return m_holdTimer->running(); }

    // At most this many messages, and this many characters in all, wait to be
    // handled; what arrives beyond is dropped, the messages waiting are kept.
    static constexpr qsizetype kMostQueued = 1000;
    static constexpr qsizetype kMostQueuedChars = 4 * 1024 * 1024;

private:
    struct Queued {
        int attempt; // the connection attempt it came over
        wire::Message message;
    };
    enum class RequestForm { Answer, Member };

    void enqueue(const QList<wire::Message> &messages);
    void handleQueue();
    // The server's end, taken from the queue at endAt: the requests queued
    // before it and everything after it over that connection are dropped.
    void voidEndedRequests(qsizetype endAt, int attempt);
    // The first queued message that may be handled now, or -1.
    qsizetype nextToHandle() const;
    // Held text waits for its rest from now; once its time is up it is taken as it stands.
    void startHold();
    void releaseHeld();
    void followConnection();
    // Handles one message; a failure ends it with the receive-error box.
    // Each returns whether it opened a box: the next message that opens one
    // waits for it.
    bool handleTrapped(const Queued &queued);
    bool handle(const Queued &queued);
    // The judge closed the box of an arrival: what waited for it goes on.
    void boxClosed();
    void endConnection();
    void rejectMark();
    bool showRequest(const QString &text, RequestForm form);
    void completeGroup(const QString &rest);

    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    LinkCalls &m_calls;
    Connection &m_connection;
    const ConnectionSession &m_session;
    wire::StreamReader m_reader;
    int m_readerAttempt = -1;                    // the connection the reader reads
    std::unique_ptr<RepeatingTimer> m_holdTimer; // stopped at its first timeout
    QList<Queued> m_queue;
    qsizetype m_queuedChars = 0;
    // The box of an arrival is open.
    bool m_boxOpen = false;
    // The group of the request shown last may still go on in the next read.
    bool m_groupMayGoOn = false;
};

} // namespace velmora
