#pragma once

#include "platform/AnimationControl.h"

#include <QFrame>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace velmora {

// The progress window of the export: a small window without caption or
// title-bar buttons, not in the task bar, centred on its owner, with an
// hourglass pointer, an animation and a progress bar.
class frmWait : public QFrame {
    Q_OBJECT
public:
    // The animation is played from `programFolder`.
    frmWait(QString programFolder, QWidget *owner);
    ~frmWait() override;

    // Shows the window centred on its owner and starts the animation
    // "FrontPage.avi" from the program's folder (without it the window has no
    // animation). It paints when the event loop next runs.
    void showCentred();
    // Stops the animation and closes the window.
    void stopAndClose();

    // The document being made, in the title line.
    void showDocumentTitle(const QString &title);
    // The work has `rows` rows: the bar runs from 0 to that.
    void showRowCount(int rows);
    // `done` rows are written: the bar and the percentage below it follow.
    void showRowsDone(int done);
    // What the window shows, for those who read it back.
    QString documentTitle() const;
    int rowsDone() const;
    int rowCount() const;
    QString percentShown() const;

    QGroupBox *Frame1;
    QLabel *Label3;
    AnimationControl *Animation1;
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QLabel *Label2;

private:
    QString m_programFolder;
    QWidget *m_owner;
};

} // namespace velmora
