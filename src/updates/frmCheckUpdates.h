#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <functional>

namespace velmora {

class MessageBoxes;

// The update window: shows the progress of the update command and asks the
// judge through boxes modal to the whole program. It has no close button; it closes when the work
// is done.
class frmCheckUpdates : public QWidget {
    Q_OBJECT
public:
    frmCheckUpdates(QWidget &owner, MessageBoxes &boxes, QString ownVersion);
    ~frmCheckUpdates() override;

    QLabel *statusLabel;       // "Label1"
    QGroupBox *progressFrame;  // "Frame1"
    QProgressBar *progressBar; // "ProgressBar1", inside the frame

    // Shows the window at once, centred on the main window, its bar at 0.
    void showCentred();
    // The check begins: the bar counts its looks.
    void showChecking();
    void showLooks(int looks);

    // The boxes of the update command. Each opens and returns at once; what
    // follows runs once the judge has answered.
    void tellNoInternet(std::function<void()> then);
    // After a pass without an answer: yes to wait longer.
    void askRetry(std::function<void(bool yes)> then);
    // Yes when the judge wants the newer version.
    void askToUpdate(const QString &siteVersion, std::function<void(bool yes)> then);
    void tellUpToDate(std::function<void()> then);
    void tellCannotDownload(std::function<void()> then);
    void tellFailure(int number, const QString &description, std::function<void()> then);

    void closeWindow();

    // The out-of-date question for the two versions.
    static QString outOfDateQuestion(const QString &ownVersion, const QString &siteVersion,
                                     const QString &host);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget &m_owner;
    MessageBoxes &m_boxes;
    QString m_ownVersion;
    bool m_closing = false;
};

} // namespace velmora
