#pragma once

#include <QObject>
#include <QSize>

namespace velmora {

class frmClient;
struct Services;

// The layout that follows the window's size, and the pictures of the File menu (LoadPic_mnu).
class WindowScaling : public QObject {
    Q_OBJECT
public:
    WindowScaling(frmClient &form, Services &services, QObject *parent = nullptr);

    // Lays the window's controls out for its outer size. A minimised window
    // keeps its layout; a normal window smaller than the minimum springs back.
    void Resize();

    // Puts the pictures beside the File menu's "Нет обновлений" and "Выход".
    void LoadPic_mnu();

private:
    frmClient &m_form;
    QSize m_springBackFrom; // the last too-small size the window was sprung back from
};

} // namespace velmora
