#pragma once

#include "UpdateCheck.h"
#include "UpdateParts.h"
#include "UpdateSite.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace velmora {

class InputHold;
class UpdateDownload;
class UpdateVerifier;
class frmCheckUpdates;

// The update command's work, step by step as each one ends: the site is
// asked again for its version (ten looks a second apart, and more when the
// judge wants), the judge is asked, the signed manifest and the updater are
// downloaded and checked, and the program hands over to the updater. The
// window shows the progress and asks; every path ends with it closed.
class UpdateWorkflow : public QObject {
    Q_OBJECT
public:
    UpdateWorkflow(const UpdateControls &controls, const UpdateServices &services, const UpdateSite &site,
                   QObject *parent = nullptr);
    ~UpdateWorkflow() override;

    // Opens the window and starts the check; returns at once.
    void start();
    frmCheckUpdates *window() const;
    // The program must end: a download under way is cancelled (nothing is
    // left and no updater starts), the judge's input comes back and the
    // window closes. What follows a box still open sees a No.
    void abandon();

signals:
    // The program hands over to the updater: the main window closes right
    // after this returns, and that close asks nothing.
    void closingForHandOver();
    // The work is over and the window closed.
    void finished();

private:
    bool internetConnected();
    void checkEnded(UpdateCheck::Result result);
    void startDownload();
    void downloadEnded(bool ok);
    void handOver();
    void startUpdater();
    template <typename F> auto continuation(F &&step);
    template <typename F> void reportingFailures(F &&step);
    template <typename F> void tellAfterTheClose(F &&tell);
    void finish();

    UpdateControls m_controls;
    UpdateServices m_services;
    std::unique_ptr<UpdateVerifier> m_verifier;
    UpdateCheck *m_check;
    UpdateDownload *m_download;
    QPointer<frmCheckUpdates> m_window;
    std::unique_ptr<InputHold> m_inputHold;
    bool m_abandoned = false;
};

} // namespace velmora
