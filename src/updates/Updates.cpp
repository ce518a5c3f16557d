#include "Updates.h"

#include "UpdateCheck.h"
#include "UpdateDownload.h"
#include "UpdateVerifier.h"
#include "VersionKey.h"
#include "frmCheckUpdates.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEvent>
#include <QPushButton>

namespace velmora {

namespace {

const QString kUpdateAvailable = QStringLiteral("Установить обновления");
const QString kNoUpdates = QStringLiteral("Нет обновлений");

} // namespace

Updates::Updates(UpdateControls controls, UpdateServices services, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(std::move(services)),
      m_site(UpdateSite::fromBuild()) {
    connect(&m_controls.Command6, &QPushButton::clicked, this, &Updates::openUpdateWindow);
    connect(&m_controls.mnuCheckUpdates, &QAction::triggered, this, &Updates::openUpdateWindow);
}

Updates::~Updates() = default;

frmCheckUpdates *Updates::updateWindow() const {
    return m_window;
}

bool Updates::mainWindowOpen() const {
    return m_controls.mainWindow.isVisible();
}

void Updates::CheckUpdates() {
    UpdateCheck check(m_services.http, m_services.wait, m_site.programsPage());
    if (check.look([this] { return mainWindowOpen(); }) == UpdateCheck::Result::Answered)
        setUpdateCommand(isNewerVersion(check.siteVersion(), m_controls.vers));
}

void Updates::checkUpdatesWhenShown() {
    m_controls.mainWindow.installEventFilter(this);
}

bool Updates::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_controls.mainWindow && event->type() == QEvent::Paint) {
        m_controls.mainWindow.removeEventFilter(this);
        // The check waits for the site while handing events over; it starts
        // when the event loop would otherwise sleep, not inside the painting.
        m_whenIdle = connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                disconnect(m_whenIdle);
                QMetaObject::invokeMethod(this, &Updates::CheckUpdates, Qt::QueuedConnection);
            });
    }
    return QObject::eventFilter(watched, event);
}

void Updates::setUpdateCommand(bool newerAvailable) {
    const QString &caption = newerAvailable ? kUpdateAvailable : kNoUpdates;
    m_controls.Command6.setEnabled(newerAvailable);
    m_controls.Command6.setText(caption);
    m_controls.mnuCheckUpdates.setEnabled(newerAvailable);
    m_controls.mnuCheckUpdates.setText(caption);
}

void Updates::openUpdateWindow() {
    if (m_window)
        return;
    try {
        UpdateCheck check(m_services.http, m_services.wait, m_site.programsPage());
        const UpdateVerifier verifier(m_services.signature);
        UpdateDownload download(m_services.http, m_services.clock, verifier, m_site,
                                m_services.programFolder);
        frmCheckUpdates window(m_controls.mainWindow,
                               frmCheckUpdates::Work{m_controls.vers, m_controls.dontAsk, m_services.boxes,
                                                     m_services.network, m_services.launcher, check, download,
                                                     [this] { return mainWindowOpen(); }});
        m_window = &window;
        window.run();
    } catch (...) {
        // Opening the window passes over its failures; the main window goes on.
    }
    m_window = nullptr;
}

} // namespace velmora
