#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace velmora::test {

// The window's close button pressed, as the window system reports it: a close
// event that comes from outside the program (spontaneous), delivered to the
// window through the application, its event filters included.
inline void pressCloseButton(QWidget &window) {
    window.winId(); // the window exists in the window system
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify() keeps the event spontaneous; sendEvent() would make it the program's own.
    QApplication::instance()->notify(window.windowHandle(), &event);
}

} // namespace velmora::test
