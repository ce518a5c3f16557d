#pragma once

#include "WireProtocol.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class ClientSocket;
class LinkCalls;
class LinkView;
class MessageBoxes;
class TabControl;
struct ConnectionSession;
struct WorkstationState;

// Handles what the competition server sends: the connection answer, its
// requests for marks, messages, rejections and the end of the connection.
// Every arrival is read at once and its messages queued in order; they are
// handled at once, also while boxes of earlier ones are open, up to a few
// boxes deep, and beyond that as those boxes close.
class Dispatch {
public:
    struct Controls {
        WorkstationState &state;
        QComboBox &Combo2;     // sport list
        QComboBox &Combo1;     // workstation list
        QLineEdit &txtOutput;  // athlete box
        QLabel &Label10;       // group line
        QLineEdit &txtSend;    // mark box
        QPushButton &Command1; // send button
        TabControl &SSTab1;
    };

    Dispatch(Controls controls, LinkView &view, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
             ConnectionSession &session)
        : m_c(controls), m_view(view), m_socket(socket), m_boxes(boxes), m_calls(calls), m_session(session) {}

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
    // Handles one message; a failure ends it with the receive-error box.
    void handleTrapped(const Queued &queued);
    void handle(const Queued &queued);
    void refuse();
    void accept();
    void endConnection();
    void rejectMark();
    void showRequest(const QString &text, RequestForm form);

    Controls m_c;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    LinkCalls &m_calls;
    ConnectionSession &m_session;
    QList<Queued> m_queue;
    qsizetype m_queuedChars = 0;
    // Messages being handled, one inside another while their boxes are open.
    int m_depth = 0;
};

} // namespace velmora
