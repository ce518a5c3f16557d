/*
 * Reads the JPEG frames and frame time of an AVI file and plays them in a loop inside a frame.
 * openAndPlay parses the file with readMjpegAvi, decodes each frame into a pixmap and starts a
 * timer. Each tick calls advance, which steps the current index and repaints. paintEvent draws the
 * current pixmap scaled to fit and centred.
 */
#include "AnimationControl.h"

#include "RiffReader.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace velmora {

namespace {

// An animation file is a few dozen kilobytes; anything far larger is not one.
constexpr qint64 kLargestAnimationFile = 16 * 1024 * 1024;
// The walk stops once this many frames are collected.
constexpr int kMostFrames = 2000;
// An AVI file nests its lists three deep; deeper nesting is not followed.
constexpr int kDeepestList = 4;

} // namespace

AviClip readMjpegAvi(QByteArrayView file) {
    AviClip clip;
    walkRiff(file, "AVI ", kDeepestList, [&clip](const RiffChunk &chunk) {
        if (chunk.is("avih") && chunk.body.size() >= 4) {
            const quint32 frameTime = qFromLittleEndian<quint32>(chunk.body.data());
            // The first field of the main header, capped at ten seconds so that the cast to int
            // cannot overflow.
            clip.microsecondsPerFrame = static_cast<int>(qMin<quint32>(frameTime, 10'000'000u));
        } else if (chunk.id.at(2) == 'd' && chunk.id.at(3) == 'c' && !chunk.body.isEmpty()) {
            clip.frames.append(chunk.body.toByteArray()); // a compressed video frame
        }
        return clip.frames.size() < kMostFrames ? RiffWalk::Continue : RiffWalk::Stop;
    });
    return clip;
}

AnimationControl::AnimationControl(QWidget *parent) : QFrame(parent) {
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationControl::advance);
}

bool AnimationControl::openAndPlay(const QString &path) {
    stop();
    // Old frames are dropped first, so a failed open leaves the control showing nothing once
    // update repaints.
    m_frames.clear();
    m_current = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestAnimationFile)
        return false;
    const AviClip clip = readMjpegAvi(file.readAll());
    for (const QByteArray &jpeg : clip.frames) {
        QImage picture;
        if (picture.loadFromData(jpeg, "JPEG"))
            m_frames.append(QPixmap::fromImage(picture));
    }
    update();
    if (m_frames.isEmpty())
        return false;
    // With no frame time, 100 ms is used; 66666 µs gives 66 ms. The interval is then kept between
    // 20 and 1000 ms.
    const int frameMs = clip.microsecondsPerFrame > 0 ? clip.microsecondsPerFrame / 1000 : 100;
    m_timer.start(qBound(20, frameMs, 1000));
    return true;
}

void AnimationControl::stop() {
    m_timer.stop();
}

void AnimationControl::advance() {
    if (m_frames.isEmpty())
        return;
    // Wraps to the first frame after the last.
    m_current = (m_current + 1) % static_cast<int>(m_frames.size());
    update();
}

void AnimationControl::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    if (m_frames.isEmpty())
        return;
    const QPixmap &frame = m_frames.at(m_current);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Keeps the aspect ratio inside the contents rectangle; the picture is then centred in it.
    const QSize shown = frame.size().scaled(contentsRect().size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(contentsRect().center());
    painter.drawPixmap(target, frame);
}

} // namespace velmora
