#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <functional>

namespace velmora {

class Launcher;
class MessageBoxes;
class NetworkStatus;
class UpdateCheck;
class UpdateDownload;

// The update window: shows the check of the site with its progress, asks the
// judge, and hands over to the updater that the download has put in place.
// All of it happens in run(); every path ends with the window closed.
class frmCheckUpdates : public QWidget {
    Q_OBJECT
public:
    // What the window drives and whom it asks.
    struct Work {
        const QString &vers; // the program's version text
        bool &dontAsk;       // set before the main window closes for the hand-over
        MessageBoxes &boxes;
        NetworkStatus &network;
        Launcher &launcher;
        UpdateCheck &check;
        UpdateDownload &download;
        std::function<bool()> mainWindowOpen; // closing the main window ends the check
    };

    frmCheckUpdates(QWidget &owner, Work work);
    ~frmCheckUpdates() override;

    QLabel *Label1;
    QGroupBox *Frame1;
    QProgressBar *ProgressBar1;

    // Shows the window at once and does its whole work (inventory: Form_Load).
    void run();

    // The out-of-date question for the two versions.
    static QString outOfDateQuestion(const QString &vers, const QString &siteVersion, const QString &host);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool internetConnected();
    void checkWithProgress();
    void downloadAndHandOver();
    void showCannotDownload();
    void closeWindow();

    QWidget &m_owner;
    Work m_work;
    bool m_closing = false;
};

} // namespace velmora
