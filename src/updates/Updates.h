#pragma once

#include <QObject>

namespace velmora {

class frmClient;
struct Services;

// The start-up update check and the update command (Command6, mnuCheckUpdates).
class Updates : public QObject {
    Q_OBJECT
public:
    Updates(frmClient &form, Services &services, QObject *parent = nullptr);

private:
    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
