#pragma once

#include "platform/AnimationControl.h"

#include <QFrame>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace velmora {

class Wait;

// The progress window of the export: a small window without caption or
// title-bar buttons, not in the task bar, centred on its owner, with an
// hourglass pointer, an animation and a progress bar.
class frmWait : public QFrame {
    Q_OBJECT
public:
    // The animation is played from `programFolder`.
    frmWait(Wait &wait, QString programFolder, QWidget *owner);
    ~frmWait() override;

    // Shows the window centred on its owner, starts the animation "FrontPage.avi"
    // from the program's folder (without it the window has no animation), and
    // lets the toolkit handle pending events once so that the window paints.
    void showCentred();
    // Stops the animation and closes the window.
    void stopAndClose();

    QGroupBox *Frame1;
    QLabel *Label3;
    AnimationControl *Animation1;
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QLabel *Label2;

private:
    Wait &m_wait;
    QString m_programFolder;
    QWidget *m_owner;
};

} // namespace velmora
