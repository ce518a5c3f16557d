#include "Link.h"

#include "LinkTexts.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/Timers.h"
#include "values/PromptLine.h"

#include <QLineEdit>
#include <QPushButton>

namespace velmora {

Link::Link(const LinkControls &c, PromptLine &prompt, ClientSocket &socket, MessageBoxes &boxes,
           LinkCalls &calls, const Clock &clock, const SteadyClock &steadyClock, Timers &timers,
           OutboxStore &store, QObject *parent)
    : QObject(parent), m_socket(socket), m_prompt(prompt), m_outbox(socket, m_session, store),
      m_view(c.indicator, c.prompt, prompt, c.soundSwitch, calls),
      m_connection({c.serverName}, m_session, m_view, socket, boxes, m_outbox, steadyClock, timers),
      m_dispatch(m_view, socket, boxes, calls, m_connection, timers),
      m_sending({c.judgeName, c.toSecretary, c.toChiefJudge}, m_view, socket, boxes, calls, m_session,
                m_outbox, clock),
      m_acknowledgementTimer(timers.create()) {
    m_connection.setAfterTick([this] { watchAcknowledgement(); });
    // A mark may go after the judge has answered a question, later than its click.
    m_sending.setAfterSend([this] { watchAcknowledgement(); });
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
    const auto settingsChanged = [this] { m_connection.settingsChanged(); };
    connect(&c.serverName, &QLineEdit::textChanged, this, settingsChanged);
    connect(&c.judgeName, &QLineEdit::textChanged, this, settingsChanged);
}

Link::~Link() = default;

void Link::start() {
    m_prompt.connectionDown();
    m_outbox.takeLeftOver();
    m_connection.startChecking();
    m_connection.outboxChanged();
}

void Link::watchAcknowledgement() {
    // While something sent is not yet acknowledged, the outbox looks often,
    // so that what was delivered before a cut is known as delivered, and the
    // prompt stops saying it waits as soon as it has arrived.
    if (!m_outbox.inFlight() || m_acknowledgementTimer->running())
        return;
    m_acknowledgementTimer->start(std::chrono::milliseconds(kAcknowledgementCheckMs), [this] {
        passOver([this] { m_outbox.checkAcknowledged(); });
        m_connection.outboxChanged();
        if (!m_outbox.inFlight())
            m_acknowledgementTimer->stop();
    });
}

QString Link::closeWarning() {
    passOver([this] { m_outbox.checkAcknowledged(); });
    return m_outbox.closeWarning();
}

void Link::SendClosing() {
    m_socket.SendData(wire::kClosing);
}

} // namespace velmora
