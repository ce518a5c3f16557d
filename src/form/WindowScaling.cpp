#include "WindowScaling.h"

#include "ScalableWindow.h"
#include "WindowLayout.h"
#include "WindowSize.h"
#include "frmClient.h"

#include <QAction>
#include <QScopedValueRollback>
#include <algorithm>

namespace velmora {

WindowScaling::WindowScaling(ScalableWindow &window, QAction &updatesItem, QAction &exitItem, QObject *parent)
    : QObject(parent), m_window(window), m_updatesItem(updatesItem), m_exitItem(exitItem) {
    followWindowSize();
}

void WindowScaling::followWindowSize() {
    const Qt::WindowStates state = m_window.sizeState();
    // A minimised window has no size to follow; restoring it lays it out again.
    if (state & Qt::WindowMinimized)
        return;

    const QSize outer = m_window.outerSizeTwips();
    // The minimum size constraint keeps the toolkit from shrinking the window;
    // a window manager that ignores it is answered here. A maximised or
    // full-screen window cannot be resized, and is laid out as it is.
    // A window manager that keeps the window small (a tiling one) hands the
    // same size back again; asking once per too-small size keeps the two from
    // trading resizes for ever, and the layout then stands as for the minimum.
    // Once the window has been at or above the minimum by anything but this
    // answer itself (the toolkit lays the asked size out at once, before the
    // window manager has had its say), that size is forgotten, so the next
    // time the window is made too small it springs back again.
    const bool belowMinimum = outer.width() < kMinimumOuterWidthTw || outer.height() < kMinimumOuterHeightTw;
    if (!belowMinimum) {
        if (!m_answering)
            m_springBackFrom = QSize();
    } else if (outer != m_springBackFrom && !(state & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        m_springBackFrom = outer;
        const QScopedValueRollback<bool> answering(m_answering, true);
        m_window.setOuterSizeTwips(std::max(outer.width(), kMinimumOuterWidthTw),
                                   std::max(outer.height(), kMinimumOuterHeightTw));
    }

    m_window.applyLayout(layoutForOuterSize(outer.width(), outer.height()));
}

void WindowScaling::loadMenuPictures() {
    // The same pictures the hidden Image1 array shows, drawn for the screen's
    // pixel ratio; the separator between the items has none.
    const struct {
        QAction &item;
        const char *picture;
    } items[] = {{m_updatesItem, "menu_update"}, {m_exitItem, "menu_exit"}};
    for (const auto &[item, picture] : items) {
        item.setIcon(frmClient::picture(QString::fromLatin1(picture)));
        // Shown even where the desktop hides menu pictures by default.
        item.setIconVisibleInMenu(true);
    }
}

} // namespace velmora
