#pragma once

#include "UpdateSite.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace velmora {

class frmClient;
struct Services;

// The update window: checks the site again with visible progress, tells the
// judge whether the version is current, downloads the updater, verifies its
// signature and hands over to it. All of it happens in Form_Load; every path
// ends with the window closed.
class frmCheckUpdates : public QWidget {
    Q_OBJECT
public:
    frmCheckUpdates(frmClient &owner, Services &services, UpdateSite site);
    ~frmCheckUpdates() override;

    QLabel *Label1;
    QGroupBox *Frame1;
    QProgressBar *ProgressBar1;

    static inline const QString UpdaterFile = QStringLiteral("UpdateVelmora.exe");

    // Shows the window and does the whole work of it.
    void Form_Load();

    bool InternetConnected();
    void CheckUpdates();
    void DownloadUpdate();
    // Downloads the file and its detached signature; writes the file, made
    // executable, only when it is complete and the signature verifies.
    bool downloadFile(const QUrl &fileUrl, const QString &filePath);
    void RunFile(const QString &path);
    void SleepVB(int seconds);

    // The out-of-date question for the two versions.
    static QString outOfDateQuestion(const QString &vers, const QString &siteVersion, const QString &host);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void closeWindow();

    frmClient &m_owner;
    Services &m_services;
    UpdateSite m_site;
    bool m_closing = false;
};

} // namespace velmora
