#pragma once

#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace velmora {

class ClientSocket;
class Clock;
class LinkCalls;
class Outbox;
struct ConnectionSession;
class LinkView;
class MessageBoxes;

// The judge's outgoing traffic: the mark (send button) and the two text
// messages (to the secretary and to the chief judge).
class Sending {
public:
    struct Controls {
        QLineEdit &judgeName;
        QPlainTextEdit &toSecretary;
        QPlainTextEdit &toChiefJudge;
    };

    Sending(Controls controls, LinkView &view, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
            const ConnectionSession &session, Outbox &outbox, const Clock &clock)
        : m_c(controls), m_view(view), m_socket(socket), m_boxes(boxes), m_calls(calls), m_session(session),
          m_outbox(outbox), m_clock(clock) {}

    // The send buttons' handlers; each reports its failure in a warning box.
    void sendMark();
    void sendToSecretary();
    void sendToChiefJudge();

private:
    void sendMarkUntrapped();
    void sendText(QPlainTextEdit &box, const QString &keyword);
    // The send handlers' trap: the text for a failure.
    void reportFailure(int number, const QString &description);
    void trapped(const std::function<void()> &handler);
    // The checks before a mark goes: connection, workstation, mark, athlete.
    // Shows the first one that fails and returns false.
    bool readyToSend();

    Controls m_c;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    LinkCalls &m_calls;
    const ConnectionSession &m_session;
    Outbox &m_outbox;
    const Clock &m_clock;
};

} // namespace velmora
