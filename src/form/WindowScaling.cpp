#include "WindowScaling.h"

#include "platform/Services.h"
#include "form/Twips.h"
#include "form/WindowLayout.h"
#include "form/frmClient.h"

#include <algorithm>

namespace velmora {

WindowScaling::WindowScaling(frmClient &form, Services &, QObject *parent) : QObject(parent), m_form(form) {
    m_form.onResize = [this] { Resize(); };
    m_form.procs.LoadPic_mnu = [this] { LoadPic_mnu(); };
    Resize();
}

void WindowScaling::Resize() {
    frmClient &f = m_form;
    // A minimised window has no size to follow; restoring it lays it out again.
    if (f.isMinimized())
        return;

    const QSize outer = f.outerSizeTwips();
    // The minimum size constraint keeps the toolkit from shrinking the window;
    // a window manager that ignores it is answered here. A maximised or
    // full-screen window cannot be resized, and is laid out as it is.
    // A window manager that keeps the window small (a tiling one) hands the
    // same size back again; asking once per size keeps the two from trading
    // resizes for ever, and the layout then stands as for the minimum.
    const bool belowMinimum = outer.width() < kMinimumOuterWidthTw || outer.height() < kMinimumOuterHeightTw;
    if (belowMinimum && outer != m_springBackFrom &&
        !(f.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        m_springBackFrom = outer;
        f.setOuterSizeTwips(std::max(outer.width(), kMinimumOuterWidthTw),
                            std::max(outer.height(), kMinimumOuterHeightTw));
    }

    f.applyLayout(layoutForOuterSize(outer.width(), outer.height()));
}

void WindowScaling::LoadPic_mnu() {
    // The same pictures the hidden Image1 array shows, drawn for the screen's
    // pixel ratio; the separator between the items has none.
    const struct {
        QAction *item;
        const char *picture;
    } items[] = {{m_form.mnuCheckUpdates, "menu_update"}, {m_form.mnuExit, "menu_exit"}};
    for (const auto &[item, picture] : items) {
        item->setIcon(frmClient::picture(QString::fromLatin1(picture)));
        // Shown even where the desktop hides menu pictures by default.
        item->setIconVisibleInMenu(true);
    }
}

} // namespace velmora
