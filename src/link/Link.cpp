#include "Link.h"

#include "WireProtocol.h"
#include "platform/ClientSocket.h"

#include <QPushButton>
#include <QTimer>

namespace velmora {

namespace {

// A handler run from the event loop lets nothing escape into it.
template <typename F> void guarded(F &&handler) {
    try {
        handler();
    } catch (...) {
    }
}

} // namespace

Link::Link(const LinkControls &c, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls, QObject *parent)
    : QObject(parent), m_socket(socket), m_view(c.Label6, c.prompt, c.Check1, c.Timer1, calls),
      m_lifecycle({c.state, c.Text1, c.Label10}, m_view, socket, boxes, m_session),
      m_dispatch({c.state, c.Combo2, c.Combo1, c.txtOutput, c.Label10, c.txtSend, c.Command1, c.SSTab1}, m_view,
                 socket, boxes, calls, m_session),
      m_sending({c.state, c.Text2, c.Combo1, c.Text3, c.Text4, c.txtOutput, c.txtSend, c.Command1, c.SSTab1},
                m_view, socket, boxes, calls) {
    connect(&c.Timer1, &QTimer::timeout, this, [this] { guarded([this] { m_lifecycle.ConnectToServer(); }); });
    connect(&c.Timer2, &QTimer::timeout, this, [this] { guarded([this] { m_lifecycle.CheckConnection(); }); });
    connect(&socket, &ClientSocket::DataArrival, this, [this] { guarded([this] { m_dispatch.takeArrival(); }); });
    connect(&c.Command1, &QPushButton::clicked, this, [this] { guarded([this] { m_sending.sendMark(); }); });
    connect(&c.Command5, &QPushButton::clicked, this, [this] { guarded([this] { m_sending.sendToSecretary(); }); });
    connect(&c.Command8, &QPushButton::clicked, this,
            [this] { guarded([this] { m_sending.sendToChiefJudge(); }); });
}

void Link::SendClosing() {
    m_socket.SendData(wire::kClosing);
}

} // namespace velmora
