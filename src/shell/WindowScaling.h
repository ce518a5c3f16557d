#pragma once

#include <QObject>

namespace velmora {

class frmClient;
struct Services;

// The layout that follows the window's size, and the pictures of the File menu (LoadPic_mnu).
class WindowScaling : public QObject {
    Q_OBJECT
public:
    WindowScaling(frmClient &form, Services &services, QObject *parent = nullptr);

private:
    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
