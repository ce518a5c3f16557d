#include "Updates.h"

#include "UpdateCheck.h"
#include "UpdateWorkflow.h"
#include "VersionKey.h"
#include "frmCheckUpdates.h"
#include "platform/MessageBoxes.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEvent>
#include <QPushButton>

namespace velmora {

namespace {

const QString kUpdateAvailable = QStringLiteral("Установить обновления");

} // namespace

Updates::Updates(UpdateControls controls, UpdateServices services, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(std::move(services)), m_site(UpdateSite::fromBuild()),
      // The window names the command by what it offers while no update is known.
      m_noUpdatesCaption(m_controls.updateButton.text()) {
    connect(&m_controls.updateButton, &QPushButton::clicked, this, &Updates::openUpdateWindow);
    connect(&m_controls.updateMenuItem, &QAction::triggered, this, &Updates::openUpdateWindow);
}

// A check or an update window still at work goes with this object (as a child).
Updates::~Updates() = default;

frmCheckUpdates *Updates::updateWindow() const {
    return m_workflow ? m_workflow->window() : nullptr;
}

bool Updates::mainWindowOpen() const {
    return m_controls.mainWindow.isVisible();
}

void Updates::CheckUpdates() {
    if (m_startupCheck)
        return;
    m_startupCheck = new UpdateCheck(
        m_services.http, m_services.timers, m_site.programsPage(), [this] { return mainWindowOpen(); }, this);
    connect(m_startupCheck, &UpdateCheck::ended, this, &Updates::startupCheckEnded);
    m_startupCheck->start();
}

void Updates::startupCheckEnded(UpdateCheck::Result result) {
    UpdateCheck *check = std::exchange(m_startupCheck, nullptr);
    if (!check)
        return;
    if (result == UpdateCheck::Result::Answered)
        setUpdateCommand(isNewerVersion(check->siteVersion(), m_controls.ownVersion));
    // Its request, if still under way, is abandoned with it once the timer's call has returned.
    check->deleteLater();
}

void Updates::checkUpdatesWhenShown() {
    m_controls.mainWindow.installEventFilter(this);
}

bool Updates::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_controls.mainWindow && event->type() == QEvent::Paint) {
        m_controls.mainWindow.removeEventFilter(this);
        // The check starts when the event loop would otherwise sleep, not
        // inside the painting, so that the window is on the screen first.
        m_whenIdle = connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                disconnect(m_whenIdle);
                QMetaObject::invokeMethod(this, &Updates::CheckUpdates, Qt::QueuedConnection);
            });
    }
    return QObject::eventFilter(watched, event);
}

void Updates::setUpdateCommand(bool newerAvailable) {
    const QString &caption = newerAvailable ? kUpdateAvailable : m_noUpdatesCaption;
    m_controls.updateButton.setEnabled(newerAvailable);
    m_controls.updateButton.setText(caption);
    m_controls.updateMenuItem.setEnabled(newerAvailable);
    m_controls.updateMenuItem.setText(caption);
}

void Updates::workflowFinished() {
    UpdateWorkflow *workflow = std::exchange(m_workflow, nullptr);
    if (!workflow)
        return;
    // The work ends inside one of its own steps, and maybe inside a box that
    // an arrival opened over its window: it goes once both have returned.
    QPointer<UpdateWorkflow> going(workflow);
    m_services.boxes.whenNoneOpen([going] {
        if (going)
            going->deleteLater();
    });
}

void Updates::abandon() {
    // The silent check stops by itself once the main window has closed.
    if (m_workflow)
        m_workflow->abandon();
}

void Updates::openUpdateWindow() {
    if (m_workflow)
        return;
    try {
        m_workflow = new UpdateWorkflow(m_controls, m_services, m_site, this);
        connect(m_workflow, &UpdateWorkflow::closingForHandOver, this, &Updates::closingForHandOver);
        connect(m_workflow, &UpdateWorkflow::finished, this, &Updates::workflowFinished);
        m_workflow->start();
    } catch (...) {
        // Opening the window passes over its failures; the main window goes on.
        if (UpdateWorkflow *workflow = std::exchange(m_workflow, nullptr))
            workflow->deleteLater();
    }
}

} // namespace velmora
