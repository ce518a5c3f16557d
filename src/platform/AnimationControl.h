#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QTimer>

namespace velmora {

// The pictures of a Motion-JPEG AVI file and its frame time. An unreadable
// or foreign file gives no frames.
struct AviClip {
    QList<QByteArray> frames; // one JPEG picture each, in playing order
    int microsecondsPerFrame = 0;
};
AviClip readMjpegAvi(QByteArrayView file);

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

} // namespace velmora
