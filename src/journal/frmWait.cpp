#include "frmWait.h"

#include "platform/Services.h"
#include "platform/Wait.h"
#include "form/Twips.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QtEndian>

namespace velmora {

namespace {

// An animation file is a few dozen kilobytes; anything far larger is not one.
constexpr qint64 kLargestAnimationFile = 16 * 1024 * 1024;
constexpr int kMostFrames = 2000;

quint32 dword(const QByteArray &data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

bool idIs(const QByteArray &data, qsizetype at, const char *id) {
    return data.mid(at, 4) == QByteArray(id, 4);
}

// Walks the chunks between `begin` and `end`, descending into lists (an AVI
// file nests them three deep; deeper nesting is not followed).
void walk(const QByteArray &data, qsizetype begin, qsizetype end, AviClip &clip, int depth = 0) {
    qsizetype at = begin;
    while (at + 8 <= end && clip.frames.size() < kMostFrames) {
        const qsizetype size = dword(data, at + 4);
        const qsizetype body = at + 8;
        if (size > end - body)
            return; // a truncated chunk ends the walk
        if (idIs(data, at, "LIST") && size >= 4) {
            if (depth < 4)
                walk(data, body + 4, body + size, clip, depth + 1);
        } else if (idIs(data, at, "avih") && size >= 4) {
            clip.microsecondsPerFrame = static_cast<int>(qMin<quint32>(dword(data, body), 10'000'000u));
        } else if (data.at(at + 2) == 'd' && data.at(at + 3) == 'c' && size > 0) {
            clip.frames.append(data.mid(body, size)); // a compressed video frame
        }
        at = body + size + (size % 2); // chunks are padded to an even length
    }
}

QFont arialUnicode(double points, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial Unicode MS"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// Positions in the window's inventory are twips inside the frame.
void place(QWidget *widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsRectToPixels(QRect(left, top, width, height)));
}

} // namespace

AviClip readMjpegAvi(const QByteArray &file) {
    AviClip clip;
    if (file.size() < 12 || !idIs(file, 0, "RIFF") || !idIs(file, 8, "AVI "))
        return clip;
    const qsizetype end = qMin<qsizetype>(file.size(), 8 + static_cast<qsizetype>(dword(file, 4)));
    walk(file, 12, end, clip);
    return clip;
}

AnimationControl::AnimationControl(QWidget *parent) : QFrame(parent) {
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationControl::advance);
}

bool AnimationControl::openAndPlay(const QString &path) {
    stop();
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
    const QSize shown = frame.size().scaled(contentsRect().size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(contentsRect().center());
    painter.drawPixmap(target, frame);
}

frmWait::frmWait(Services &services, QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint), m_services(services), m_owner(owner) {
    setObjectName(QStringLiteral("frmWait"));
    // A fixed dialog border drawn by the window itself: it has no caption.
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedSize(twipsToPixels(5010), twipsToPixels(2160));
    setCursor(Qt::WaitCursor);

    Frame1 = new QGroupBox(QStringLiteral("Формирование документа"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(arialUnicode(8.25, false));
    setTextColour(Frame1, QColor(0, 0, 192));
    place(Frame1, 0, 5, 4995, 2115);
    Frame1->move(Frame1->pos() + QPoint(1, 1)); // inside the border

    Label3 = new QLabel(QStringLiteral("Документ"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(arialUnicode(9.75, true));
    setTextColour(Label3, QColor(128, 0, 0));
    Label3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label3->setLineWidth(1);
    Label3->setAlignment(Qt::AlignCenter);
    place(Label3, 120, 240, 4695, 375);

    Animation1 = new AnimationControl(Frame1);
    Animation1->setObjectName(QStringLiteral("Animation1"));
    place(Animation1, 120, 720, 915, 915);

    Label1 = new QLabel(QStringLiteral("Пожалуйста, подождите, документ формируется..."), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arialUnicode(9.75, true));
    setTextColour(Label1, QColor(0, 0, 192));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setCursor(Qt::WaitCursor);
    place(Label1, 1020, 840, 3675, 615);

    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 60, 1620, 4875, 195);

    Label2 = new QLabel(QStringLiteral("0%"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(arialUnicode(8.25, true));
    setTextColour(Label2, QColor(0, 0, 192));
    Label2->setAlignment(Qt::AlignCenter);
    place(Label2, 120, 1800, 4695, 255);
}

frmWait::~frmWait() {
    Animation1->stop();
}

void frmWait::Load() {
    if (m_owner) {
        QRect frame = geometry();
        frame.moveCenter(m_owner->frameGeometry().center());
        move(frame.topLeft());
    }
    // A missing or unplayable file leaves the window without animation.
    Animation1->openAndPlay(QDir(m_services.programFolder).filePath(QStringLiteral("FrontPage.avi")));
    show();
    raise();
    if (m_services.wait)
        m_services.wait->processEventsOnce();
}

void frmWait::Unload() {
    Animation1->stop();
    close();
}

} // namespace velmora
