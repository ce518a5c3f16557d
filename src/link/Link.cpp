#include "Link.h"

#include "ConnectionLifecycle.h"
#include "Dispatch.h"
#include "Sending.h"
#include "WireProtocol.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"
#include "platform/Services.h"
#include "form/frmClient.h"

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

Link::Link(frmClient &form, Services &services, QObject *parent)
    : QObject(parent), m_form(form), m_services(services),
      m_lifecycle(std::make_unique<ConnectionLifecycle>(form, services)),
      m_dispatch(std::make_unique<Dispatch>(form, services)),
      m_sending(std::make_unique<Sending>(form, services)) {
    m_form.procs.SendClosing = [this] { SendClosing(); };

    connect(m_form.Timer1, &QTimer::timeout, this,
            [this] { guarded([this] { m_lifecycle->ConnectToServer(); }); });
    connect(m_form.Timer2, &QTimer::timeout, this,
            [this] { guarded([this] { m_lifecycle->CheckConnection(); }); });
    if (m_form.tcpClient)
        connect(m_form.tcpClient, &ClientSocket::DataArrival, this,
                [this] { guarded([this] { m_dispatch->onDataArrival(); }); });
    connect(m_form.Command1, &QPushButton::clicked, this,
            [this] { guarded([this] { m_sending->Command1_Click(); }); });
    connect(m_form.Command5, &QPushButton::clicked, this,
            [this] { guarded([this] { m_sending->Command5_Click(); }); });
    connect(m_form.Command8, &QPushButton::clicked, this,
            [this] { guarded([this] { m_sending->Command8_Click(); }); });
}

Link::~Link() {
    m_form.procs.SendClosing = nullptr;
}

void Link::SendClosing() {
    if (!m_form.tcpClient)
        throw AppError(ClientSocket::kErrNotConnected, QStringLiteral("No socket"));
    m_form.tcpClient->SendData(wire::kClosing);
}

} // namespace velmora
