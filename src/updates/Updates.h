#pragma once

#include "UpdateSite.h"

#include <QObject>
#include <QPointer>

namespace velmora {

class frmClient;
class frmCheckUpdates;
struct Services;

// The start-up update check and the update command (Command6, mnuCheckUpdates).
class Updates : public QObject {
    Q_OBJECT
public:
    Updates(frmClient &form, Services &services, QObject *parent = nullptr);
    ~Updates() override;

    // The silent check at start-up: enables the update command when the site
    // names a newer version. Never shows a message.
    void CheckUpdates();

    // The update command: opens the update window, which does all its work
    // before this returns. Does nothing while the window is already open.
    void openUpdateWindow();

    // The open update window, or null.
    frmCheckUpdates *updateWindow() const;

    const UpdateSite &site() const { return m_site; }
    // Tests point the checks at a server on loopback.
    void setSite(UpdateSite site) { m_site = std::move(site); }

private:
    void setUpdateCommand(bool newerAvailable);

    frmClient &m_form;
    Services &m_services;
    UpdateSite m_site;
    QPointer<frmCheckUpdates> m_window;
};

} // namespace velmora
