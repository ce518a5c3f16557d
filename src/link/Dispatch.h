#pragma once

#include "StreamReader.h"
#include "WireProtocol.h"

#include <QList>
#include <QString>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ClientSocket;
class LinkCalls;
class LinkView;
class MessageBoxes;
class Outbox;
class TabControl;
class Connection;
struct ConnectionSession;
struct SharedState;

// Handles what the competition server sends: the connection answer, its
// requests for marks, messages, rejections and the end of the connection.
// Every arrival is read at once into the connection's stream reader, and the
// messages it completes are queued in order. Request boxes never stack: while
// one is open, the next request waits until the judge closes it, and so does
// every message behind it that opens a box; messages that open none are
// handled at once. Other boxes stack at most a few deep.
class Dispatch {
public:
    struct Controls {
        SharedState &state;
        QLineEdit &athlete;
        QLabel &groupLine;
        QLineEdit &markBox;
        QPushButton &sendButton;
        TabControl &pages;
    };

    Dispatch(Controls controls, LinkView &view, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
             Connection &connection);

    // The socket's arrival event: reads everything received and handles it.
    void takeArrival();

    // Messages read and not yet handled.
    qsizetype queued() const { return m_queue.size(); }

    // At most this many messages, and this many characters in all, wait to be
    // handled; what arrives beyond is dropped, the messages waiting are kept.
    static constexpr qsizetype kMostQueued = 1000;
    static constexpr qsizetype kMostQueuedChars = 4 * 1024 * 1024;
    // Boxes of arrivals stacked at most this deep.
    static constexpr int kMostNestedArrivals = 4;

private:
    struct Queued {
        int attempt; // the connection attempt it came over
        wire::Message message;
    };
    enum class RequestForm { Answer, Member };

    void enqueue(const QList<wire::Message> &messages);
    void handleQueue();
    // The first queued message that may be handled now, or -1.
    qsizetype nextToHandle() const;
    // Held text whose rest has not come in time is taken as it stands.
    void releaseHeld();
    void followConnection();
    // Handles one message; a failure ends it with the receive-error box.
    void handleTrapped(const Queued &queued);
    void handle(const Queued &queued);
    void endConnection();
    void rejectMark();
    void showRequest(const QString &text, RequestForm form);
    void completeGroup(const QString &rest);

    Controls m_c;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    LinkCalls &m_calls;
    Connection &m_connection;
    const ConnectionSession &m_session;
    wire::StreamReader m_reader;
    int m_readerAttempt = -1; // the connection the reader reads
    QTimer m_holdTimer;
    QList<Queued> m_queue;
    qsizetype m_queuedChars = 0;
    // Messages being handled, one inside another while their boxes are open.
    int m_depth = 0;
    bool m_requestBoxOpen = false;
    // The group of the request shown last, as it came, while its rest may still come.
    QString m_openGroup;
    bool m_groupMayGoOn = false;
};

} // namespace velmora
