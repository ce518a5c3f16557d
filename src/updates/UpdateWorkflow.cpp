#include "UpdateWorkflow.h"

#include "UpdateDownload.h"
#include "UpdateVerifier.h"
#include "VersionKey.h"
#include "frmCheckUpdates.h"
#include "platform/AppError.h"
#include "platform/InputHold.h"
#include "platform/Launcher.h"
#include "platform/MessageBoxes.h"
#include "platform/NetworkStatus.h"

#include <QEventLoopLocker>
#include <QFile>
#include <memory>

namespace velmora {

UpdateWorkflow::UpdateWorkflow(const UpdateControls &controls, const UpdateServices &services,
                               const UpdateSite &site, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(services),
      m_verifier(std::make_unique<UpdateVerifier>(services.signature)),
      m_check(new UpdateCheck(
          services.http, services.timers, site.programsPage(),
          [this] { return !m_abandoned && m_controls.mainWindow.isVisible(); }, this)),
      m_download(
          new UpdateDownload(services.http, services.clock, *m_verifier, site, services.programFolder, this)),
      m_window(new frmCheckUpdates(controls.mainWindow, services.boxes, controls.ownVersion)) {
    connect(m_check, &UpdateCheck::emptyLook, m_window, &frmCheckUpdates::showLooks);
    connect(m_check, &UpdateCheck::ended, this, &UpdateWorkflow::checkEnded);
    connect(m_download, &UpdateDownload::finished, this, &UpdateWorkflow::downloadEnded);
}

// The window goes with the work, unless the main window took it already.
UpdateWorkflow::~UpdateWorkflow() {
    delete m_window.data();
}

// Every box of the work opens and returns; what follows the answer runs on
// the work as it stands then: the work may have gone with the main window
// meanwhile (nothing follows), or have been abandoned, or have lost its window
// (it finishes).
template <typename F> auto UpdateWorkflow::continuation(F &&step) {
    return [self = QPointer<UpdateWorkflow>(this), step = std::forward<F>(step)](auto... answer) {
        UpdateWorkflow *work = self.data();
        if (!work)
            return;
        if (work->m_abandoned || !work->m_window)
            return work->finish();
        step(answer...);
    };
}

frmCheckUpdates *UpdateWorkflow::window() const {
    return m_window;
}

void UpdateWorkflow::start() {
    m_window->showCentred();
    if (!internetConnected())
        return m_window->tellNoInternet(continuation([this] { finish(); }));
    m_window->showChecking();
    m_check->start();
}

bool UpdateWorkflow::internetConnected() {
    // A query that fails cannot tell: the request that follows finds out.
    try {
        return m_services.network.internetConnected();
    } catch (...) {
        return true;
    }
}

void UpdateWorkflow::checkEnded(UpdateCheck::Result result) {
    switch (result) {
    case UpdateCheck::Result::Stopped:
        return finish();
    case UpdateCheck::Result::NoAnswer:
        // The pass is over, whether by ten empty looks or a request that ended.
        m_window->showLooks(UpdateCheck::kAttempts);
        return m_window->askRetry(continuation([this](bool again) {
            if (!again)
                return finish();
            m_window->showLooks(0);
            m_check->start();
        }));
    case UpdateCheck::Result::Answered:
        break;
    }
    const QString siteVersion = m_check->siteVersion();
    if (!isNewerVersion(siteVersion, m_controls.ownVersion))
        return m_window->tellUpToDate(continuation([this] { finish(); }));
    m_window->askToUpdate(siteVersion, continuation([this](bool update) {
                              if (!update)
                                  return finish();
                              m_window->showLooks(UpdateCheck::kAttempts);
                              startDownload();
                          }));
}

void UpdateWorkflow::abandon() {
    m_abandoned = true;
    m_download->cancel();
    m_inputHold.reset();
    if (m_window)
        m_window->closeWindow();
}

void UpdateWorkflow::startDownload() {
    // As the program did while the download held it, the judge's keys and
    // clicks do nothing until it ends; a box opened meanwhile stays answerable.
    m_inputHold = std::make_unique<InputHold>();
    m_download->start(m_controls.ownVersion);
}

void UpdateWorkflow::downloadEnded(bool ok) {
    // The judge's input comes back before the warning, so that it can be answered.
    m_inputHold.reset();
    if (!ok || m_abandoned)
        return m_window->tellCannotDownload(continuation([this] { finish(); }));
    // A box that an arrival opened meanwhile is answered first: the main
    // window closes only once no box is open on it.
    m_services.boxes.whenNoneOpen(continuation([this] { reportingFailures([this] { handOver(); }); }));
}

void UpdateWorkflow::handOver() {
    m_window->closeWindow();
    // The main window closes through its usual steps, without the question;
    // it may first warn of what the server has not confirmed. The updater
    // starts once the main window has closed and no box is open.
    emit closingForHandOver();
    m_controls.mainWindow.close();
    m_services.boxes.whenNoneOpen(continuation([this] {
        if (m_controls.mainWindow.isVisible())
            return finish(); // the main window stays: nothing is handed over
        reportingFailures([this] { startUpdater(); });
    }));
}

void UpdateWorkflow::startUpdater() {
    // The file that runs is the file that was checked: the close sequence
    // ran since, so it is opened once, checked through that open file right
    // before it starts, and started from it; a name swapped meanwhile is
    // never followed.
    const QString path = m_download->updaterPath();
    if (const std::optional<OpenedProgram> updater =
            UpdateVerifier::openChecked(path, m_download->manifest())) {
        m_services.launcher.startOpened(*updater, {});
        return finish();
    }
    QFile::remove(path);
    tellAfterTheClose([this](auto then) { m_window->tellCannotDownload(std::move(then)); });
}

// A failure of the hand-over is reported in the window's own words.
template <typename F> void UpdateWorkflow::reportingFailures(F &&step) {
    try {
        step();
    } catch (const AppError &error) {
        tellAfterTheClose([this, error](auto then) {
            m_window->tellFailure(error.number(), error.description(), std::move(then));
        });
    } catch (const std::exception &error) {
        const QString description = QString::fromLocal8Bit(error.what());
        tellAfterTheClose([this, description](auto then) {
            m_window->tellFailure(kGeneralError, description, std::move(then));
        });
    }
}

// The main window has closed and the program is about to end: it goes on
// until the judge has read the box.
template <typename F> void UpdateWorkflow::tellAfterTheClose(F &&tell) {
    auto running = std::make_shared<QEventLoopLocker>();
    tell(continuation([this, running] { finish(); }));
}

void UpdateWorkflow::finish() {
    if (m_window)
        m_window->closeWindow();
    emit finished();
}

} // namespace velmora
