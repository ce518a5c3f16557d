#pragma once

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QTimer>

class QGroupBox;
class QLabel;
class QProgressBar;

namespace velmora {

struct Services;

// The pictures of a Motion-JPEG AVI file and its frame time. An unreadable
// or foreign file gives no frames.
struct AviClip {
    QList<QByteArray> frames; // one JPEG picture each, in playing order
    int microsecondsPerFrame = 0;
};
AviClip readMjpegAvi(const QByteArray &file);

// An animation control: plays the pictures of an AVI file from the first to
// the last, again and again. A missing or unplayable file shows nothing.
class AnimationControl : public QFrame {
    Q_OBJECT
public:
    explicit AnimationControl(QWidget *parent = nullptr);
    // Opens the file and starts playing; false (and nothing shown) when it cannot.
    bool openAndPlay(const QString &path);
    void stop();
    bool isPlaying() const { return m_timer.isActive(); }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    int currentFrame() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QList<QPixmap> m_frames;
    int m_current = 0;
    QTimer m_timer;
};

// The progress window of the export: a small window without caption or
// title-bar buttons, not in the task bar, centred on its owner, with an
// hourglass pointer, an animation and a progress bar.
class frmWait : public QFrame {
    Q_OBJECT
public:
    frmWait(Services &services, QWidget *owner);
    ~frmWait() override;

    // Shows the window centred on its owner, starts the animation "FrontPage.avi"
    // from the program's folder (without it the window has no animation), and
    // lets the toolkit handle pending events once so that the window paints.
    void Load();
    // Closes the window and stops the animation.
    void Unload();

    QGroupBox *Frame1;
    QLabel *Label3;
    AnimationControl *Animation1;
    QLabel *Label1;
    QProgressBar *ProgressBar1;
    QLabel *Label2;

private:
    Services &m_services;
    QWidget *m_owner;
};

} // namespace velmora
