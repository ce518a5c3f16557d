/*
 * Holds input back while any InputHold lives: each one adds itself to a shared counter and filters
 * every event of the application, swallowing input and system-sent close requests unless they
 * reach the active modal widget or something inside it.
 */
#include "InputHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

int holds = 0;

// True when the event goes to the box on top, or into it.
bool meantForTheOpenBox(QObject *watched) {
    const QWidget *box = QApplication::activeModalWidget();
    if (!box)
        return false;
    if (const auto *widget = qobject_cast<const QWidget *>(watched))
        return widget == box || box->isAncestorOf(widget);
    if (const auto *window = qobject_cast<const QWindow *>(watched))
        return window == box->windowHandle();
    return false;
}

} // namespace

InputHold::InputHold() {
    ++holds;
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    --holds;
}

bool InputHold::active() {
    return holds > 0;
}

bool InputHold::eventFilter(QObject *watched, QEvent *event) {
    // Only spontaneous Close events count, so a close that the program itself sends still goes
    // through.
    const bool input = event->isInputEvent() || (event->type() == QEvent::Close && event->spontaneous());
    if (input && !meantForTheOpenBox(watched))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
