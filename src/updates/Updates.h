#pragma once

#include "UpdateSite.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QPushButton;
class QWidget;

namespace velmora {

class frmCheckUpdates;
class HttpClient;
class Launcher;
class MessageBoxes;
class NetworkStatus;
class SignatureVerifier;
class SteadyClock;
class Wait;

// The parts of the main window the updates touch.
struct UpdateControls {
    QWidget &mainWindow;      // owns the update window; closed for the hand-over
    const QString &vers;      // the program's version text
    bool &dontAsk;            // closing asks no question
    QPushButton &Command6;    // the update command's button
    QAction &mnuCheckUpdates; // the update command's menu item
};

// The services the updates use.
struct UpdateServices {
    HttpClient &http;
    NetworkStatus &network;
    const SignatureVerifier &signature; // the maker's key
    Launcher &launcher;
    Wait &wait;
    SteadyClock &clock;
    MessageBoxes &boxes;
    QString programFolder;
};

// The start-up update check and the update command (Command6, mnuCheckUpdates).
class Updates : public QObject {
    Q_OBJECT
public:
    Updates(UpdateControls controls, UpdateServices services, QObject *parent = nullptr);
    ~Updates() override;

    // The silent check, run once the main window is on the screen: enables
    // the update command when the site names a newer version. Never shows a
    // message; closing the main window ends it.
    void CheckUpdates();

    // Runs CheckUpdates once the main window has been painted and the program
    // has nothing else to do, so that the window is on the screen first.
    void checkUpdatesWhenShown();

    // The update command: opens the update window, which does all its work
    // before this returns. Does nothing while the window is already open.
    void openUpdateWindow();

    // The open update window, or null.
    frmCheckUpdates *updateWindow() const;

    const UpdateSite &site() const { return m_site; }
    // Tests point the checks at a server on loopback.
    void setSite(UpdateSite site) { m_site = std::move(site); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setUpdateCommand(bool newerAvailable);
    bool mainWindowOpen() const;

    UpdateControls m_controls;
    UpdateServices m_services;
    UpdateSite m_site;
    QPointer<frmCheckUpdates> m_window;
    QMetaObject::Connection m_whenIdle;
};

} // namespace velmora
