#include "Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>

namespace velmora {

namespace {

const QString kAnnouncerName = QStringLiteral("announcer");

// A window's voice: never shown, so it takes no room and no focus, but on the
// accessibility bus it is a notification whose name is what it says.
class Announcer : public QWidget {
public:
    explicit Announcer(QWidget *parentWindow) : QWidget(parentWindow) {
        setObjectName(kAnnouncerName);
        setFocusPolicy(Qt::NoFocus);
        hide();
        parentWindow->installEventFilter(this);
    }

    void add(const QString &text) {
        if (m_pending.isEmpty())
            QMetaObject::invokeMethod(this, &Announcer::say, Qt::QueuedConnection);
        m_pending << text;
    }

    QString said() const { return m_said; }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::WindowActivate && !m_pending.isEmpty())
            QMetaObject::invokeMethod(this, &Announcer::say, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }

private:
    void say() {
        // A screen reader speaks for the window in front, and when a window
        // comes back to the front it first says the window and its focus,
        // which would cut the news short: news told while a message box is
        // open waits until the window is active again.
        if (m_pending.isEmpty() || !window()->isActiveWindow())
            return;
        m_said = m_pending.join(QLatin1Char(' '));
        m_pending.clear();
        ++m_count;
        // A screen reader speaks a notification as it appears.
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }

    QStringList m_pending;
    QString m_said;
    int m_count = 0;
};

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<const Announcer *>(widget())->said();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *announcerInterface(const QString &, QObject *object) {
    auto *announcer = dynamic_cast<Announcer *>(object);
    return announcer ? new AnnouncerAccessible(announcer) : nullptr;
}

Announcer *announcerOf(const QWidget &inWindow) {
    return dynamic_cast<Announcer *>(
        inWindow.window()->findChild<QWidget *>(kAnnouncerName, Qt::FindDirectChildrenOnly));
}

} // namespace

void announce(QWidget &inWindow, const QString &text) {
    if (text.isEmpty())
        return;
    Announcer *announcer = announcerOf(inWindow);
    if (!announcer) {
        // Installed before the first announcer's interface is asked for.
        QAccessible::installFactory(announcerInterface);
        announcer = new Announcer(inWindow.window());
    }
    announcer->add(text);
}

QString lastAnnouncement(const QWidget &inWindow) {
    const Announcer *announcer = announcerOf(inWindow);
    return announcer ? announcer->said() : QString();
}

int announcementCount(const QWidget &inWindow) {
    const Announcer *announcer = announcerOf(inWindow);
    return announcer ? announcer->count() : 0;
}

} // namespace velmora
