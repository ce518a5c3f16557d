#pragma once

#include <QObject>
#include <memory>

namespace velmora {

class frmClient;
struct Services;
class ConnectionLifecycle;
class Dispatch;
class Sending;

// The server link: connection lifecycle (Timer1, Timer2), incoming message dispatch, sending marks and
// messages. Registers SendClosing (the closing message) with the window's procedures.
class Link : public QObject {
    Q_OBJECT
public:
    Link(frmClient &form, Services &services, QObject *parent = nullptr);
    ~Link() override;

    ConnectionLifecycle &lifecycle() const { return *m_lifecycle; }
    Dispatch &dispatch() const { return *m_dispatch; }
    Sending &sending() const { return *m_sending; }

    // The closing message; fails (AppError 40006) when the socket is not connected.
    void SendClosing();

private:
    frmClient &m_form;
    Services &m_services;
    std::unique_ptr<ConnectionLifecycle> m_lifecycle;
    std::unique_ptr<Dispatch> m_dispatch;
    std::unique_ptr<Sending> m_sending;
};

} // namespace velmora
