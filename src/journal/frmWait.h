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

    // The window's controls by what they are for; their object names are the
    // inventory's.
    QGroupBox *progressFrame;    // "Frame1"
    QLabel *documentTitleLabel;  // "Label3", the document being made
    AnimationControl *animation; // "Animation1"
    QLabel *waitLabel;           // "Label1", asks the judge to wait
    QProgressBar *progressBar;   // "ProgressBar1"
    QLabel *percentLabel;        // "Label2", the percentage under the bar

private:
    QString m_programFolder;
    QWidget *m_owner;
};

} // namespace velmora
