#pragma once

namespace velmora {

class frmClient;
struct Services;

// Keeps the workstation connected: the reconnect timer's tick runs
// ConnectToServer, the check timer's tick runs CheckConnection.
class ConnectionLifecycle {
public:
    ConnectionLifecycle(frmClient &form, Services &services) : m_form(form), m_services(services) {}

    void ConnectToServer();
    void CheckConnection();

private:
    frmClient &m_form;
    Services &m_services;
    // A failing attempt's warning is open; the ticks meanwhile add no second box.
    bool m_warningOpen = false;
};

} // namespace velmora
