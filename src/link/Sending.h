#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;

namespace velmora {

class ClientSocket;
class Clock;
class LinkCalls;
class Outbox;
struct ConnectionSession;
struct SentMark;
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
    // A mark goes once the judging area has finished it, which may be after
    // the judge has answered its questions.
    void sendMark();
    void sendToSecretary();
    void sendToChiefJudge();
    // Called each time a mark has been given to the outbox.
    void setAfterSend(std::function<void()> afterSend) { m_afterSend = std::move(afterSend); }

private:
    void sendMarkUntrapped();
    void sendText(QPlainTextEdit &box, const QString &keyword);
    // The send handlers' trap: the text for a failure.
    void reportFailure(int number, const QString &description);
    void trapped(const std::function<void()> &handler);
    // The link's own check before a mark goes: the connection counts as up.
    bool connectionReady();
    // The finished mark goes: kept, then written.
    void sendFinished(SentMark sent);

    Controls m_c;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    LinkCalls &m_calls;
    const ConnectionSession &m_session;
    Outbox &m_outbox;
    const Clock &m_clock;
    std::function<void()> m_afterSend;
    // Continuations that run after a box see whether the link still lives.
    std::shared_ptr<int> m_life = std::make_shared<int>();
};

} // namespace velmora
