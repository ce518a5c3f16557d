#include "Link.h"

#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velmora {

Link::Link(const LinkControls &c, ClientSocket &socket, MessageBoxes &boxes, LinkCalls &calls,
           const Clock &clock, const SteadyClock &steadyClock, QObject *parent)
    : QObject(parent), m_socket(socket), m_outbox(socket, m_session),
      m_view(c.indicator, c.prompt, c.soundSwitch, c.reconnectTimer, calls, m_outbox),
      m_lifecycle({c.state, c.serverName, c.groupLine}, m_view, socket, boxes, m_session, m_outbox,
                  steadyClock),
      m_dispatch({c.groupLine}, m_view, socket, boxes, calls, m_session, m_outbox, steadyClock),
      m_sending({c.judgeName, c.toSecretary, c.toChiefJudge}, m_view, socket, boxes, calls, m_session,
                m_outbox, clock) {
    connect(&c.reconnectTimer, &QTimer::timeout, this,
            [this] { passOver([this] { m_lifecycle.ConnectToServer(); }); });
    connect(&c.checkTimer, &QTimer::timeout, this, [this] {
        passOver([this] { m_lifecycle.CheckConnection(); });
        watchAcknowledgement();
    });
    connect(&socket, &ClientSocket::DataArrival, this, [this] {
        passOver([this] { m_dispatch.takeArrival(); });
        watchAcknowledgement();
    });
    connect(&c.sendButton, &QPushButton::clicked, this, [this] {
        passOver([this] { m_sending.sendMark(); });
        watchAcknowledgement();
    });
    connect(&c.sendToSecretary, &QPushButton::clicked, this, [this] {
        passOver([this] { m_sending.sendToSecretary(); });
        watchAcknowledgement();
    });
    connect(&c.sendToChiefJudge, &QPushButton::clicked, this, [this] {
        passOver([this] { m_sending.sendToChiefJudge(); });
        watchAcknowledgement();
    });

    // A server that refused may think again when the judge changes what it refused.
    const auto settingsChanged = [this] { m_session.settingsChanged(); };
    connect(&c.serverName, &QLineEdit::textChanged, this, settingsChanged);
    connect(&c.judgeName, &QLineEdit::textChanged, this, settingsChanged);

    // While something sent is not yet acknowledged, the outbox looks often,
    // so that what was delivered before a cut is known as delivered.
    m_acknowledgementTimer.setInterval(kAcknowledgementCheckMs);
    connect(&m_acknowledgementTimer, &QTimer::timeout, this, [this] {
        passOver([this] { m_outbox.checkAcknowledged(); });
        if (!m_outbox.inFlight())
            m_acknowledgementTimer.stop();
    });
}

void Link::watchAcknowledgement() {
    if (m_outbox.inFlight() && !m_acknowledgementTimer.isActive())
        m_acknowledgementTimer.start();
}

void Link::SendClosing() {
    m_socket.SendData(wire::kClosing);
}

} // namespace velmora
