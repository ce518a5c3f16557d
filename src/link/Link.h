#pragma once

#include <QObject>

namespace velmora {

class frmClient;
struct Services;

// The server link: connection lifecycle (Timer1, Timer2), incoming message dispatch, sending marks and
// messages.
class Link : public QObject {
    Q_OBJECT
public:
    Link(frmClient &form, Services &services, QObject *parent = nullptr);

private:
    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
