#pragma once

#include "UpdateCheck.h"
#include "UpdateParts.h"
#include "UpdateSite.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace velmora {

class UpdateWorkflow;
class frmCheckUpdates;

// The start-up update check and the update command (its button and menu item).
class Updates : public QObject {
    Q_OBJECT
public:
    Updates(UpdateControls controls, UpdateServices services, QObject *parent = nullptr);
    ~Updates() override;

    // The silent check: starts asking the site and returns at once; when the
    // site names a newer version, the update command is enabled. Never shows
    // a message; closing the main window ends it.
    void CheckUpdates();

    // Runs CheckUpdates once the main window has been painted and the program
    // has nothing else to do, so that the window is on the screen first.
    void checkUpdatesWhenShown();

    // The update command: opens the update window, whose work goes on after
    // this returns. Does nothing while the window is already open.
    void openUpdateWindow();

    // The program must end: the update work stops at once (a download is
    // cancelled and leaves nothing; no updater starts), and so does the check.
    void abandon();

    // The open update window, or null.
    frmCheckUpdates *updateWindow() const;

    const UpdateSite &site() const { return m_site; }
    // Tests point the checks at a server on loopback.
    void setSite(UpdateSite site) { m_site = std::move(site); }

signals:
    // The update command hands over to the updater: the main window closes
    // right after this returns, and that close asks nothing. Direct
    // connections only.
    void closingForHandOver();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startupCheckEnded(UpdateCheck::Result result);
    void setUpdateCommand(bool newerAvailable);
    void workflowFinished();
    bool mainWindowOpen() const;

    UpdateControls m_controls;
    UpdateServices m_services;
    UpdateSite m_site;
    QString m_noUpdatesCaption;
    QPointer<UpdateCheck> m_startupCheck;
    QPointer<UpdateWorkflow> m_workflow;
    QMetaObject::Connection m_whenIdle;
};

} // namespace velmora
