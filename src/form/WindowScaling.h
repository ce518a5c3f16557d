#pragma once

#include <QObject>
#include <QSize>

class QAction;

namespace velmora {

class ScalableWindow;

// The layout that follows the window's size, and the pictures of the File menu.
class WindowScaling : public QObject {
    Q_OBJECT
public:
    // updatesItem and exitItem: the File menu's "Нет обновлений" and "Выход".
    WindowScaling(ScalableWindow &window, QAction &updatesItem, QAction &exitItem, QObject *parent = nullptr);

    // Lays the window's controls out for its outer size (the window's Resize
    // event). A minimised window keeps its layout; a normal window smaller
    // than the minimum springs back.
    void followWindowSize();

    // Puts the pictures beside the File menu's "Нет обновлений" and "Выход".
    void loadMenuPictures();

private:
    ScalableWindow &m_window;
    QAction &m_updatesItem;
    QAction &m_exitItem;
    // The too-small size the window was last sprung back from, until the
    // window has been at or above the minimum again.
    QSize m_springBackFrom;
    bool m_answering = false; // the window is being sprung back
};

} // namespace velmora
