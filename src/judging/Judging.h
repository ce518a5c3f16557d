#pragma once

#include <QObject>

namespace velmora {

class frmClient;
struct Services;

// Sport and workstation choice, keypad, typing filter, mark normalisation and the copy and paste buttons.
class Judging : public QObject {
    Q_OBJECT
public:
    Judging(frmClient &form, Services &services, QObject *parent = nullptr);

private:
    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
