// Draws the progress window's animation (a sheet of paper being filled in by a
// pencil, line after line) and writes it as a Motion-JPEG AVI file.
//
//   make_frontpage_avi <output.avi>
//
// The frames are painted with QPainter, compressed with Qt's JPEG writer and
// wrapped in a minimal RIFF/AVI container (one video stream, an idx1 index).

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 64;        // frame width and height in pixels
constexpr int kFramesPerSec = 8; // playback rate
constexpr int kLines = 5;        // lines written on the sheet
constexpr int kStepsPerLine = 4; // frames per line
constexpr int kHoldFrames = 4;   // frames showing the full sheet before it starts again

QImage drawFrame(int frame) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(212, 208, 200)); // dialog grey
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The sheet with a folded top-right corner.
    const QRectF sheet(12.5, 5.5, 36, 50);
    QPainterPath outline;
    outline.moveTo(sheet.left(), sheet.top());
    outline.lineTo(sheet.right() - 9, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + 9);
    outline.lineTo(sheet.right(), sheet.bottom());
    outline.lineTo(sheet.left(), sheet.bottom());
    outline.closeSubpath();
    p.fillPath(outline.translated(2, 2), QColor(150, 146, 140)); // shadow
    p.fillPath(outline, Qt::white);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawPath(outline);
    QPainterPath fold;
    fold.moveTo(sheet.right() - 9, sheet.top());
    fold.lineTo(sheet.right() - 9, sheet.top() + 9);
    fold.lineTo(sheet.right(), sheet.top() + 9);
    p.fillPath(fold, QColor(225, 225, 225));
    p.drawPath(fold);

    // A title bar of the table in dark red, then grey lines filling in.
    p.fillRect(QRectF(16, 13, 20, 4), QColor(128, 0, 0));
    const int total = kLines * kStepsPerLine;
    const int progress = qMin(frame, total);
    const double left = 16, right = 45, top = 22, gap = 6;
    QPointF pencilTip(left, top);
    for (int line = 0; line < kLines; ++line) {
        const int done = progress - line * kStepsPerLine;
        if (done <= 0)
            break;
        const double y = top + line * gap;
        const double x = left + (right - left) * qMin(done, kStepsPerLine) / kStepsPerLine;
        p.setPen(QPen(QColor(0, 0, 192), 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(left, y), QPointF(x, y));
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.drawLine(QPointF(left + 9.5, y - 2), QPointF(left + 9.5, y + 2)); // column rule
        pencilTip = QPointF(x, y);
    }

    // The pencil, its tip on the end of the line being written.
    if (frame < total) {
        p.save();
        p.translate(pencilTip);
        p.rotate(-40);
        p.fillRect(QRectF(4, -2.5, 18, 5), QColor(255, 200, 0));
        p.fillRect(QRectF(22, -2.5, 4, 5), QColor(230, 120, 120));
        QPainterPath tip;
        tip.moveTo(0, 0);
        tip.lineTo(4, -2.5);
        tip.lineTo(4, 2.5);
        tip.closeSubpath();
        p.fillPath(tip, QColor(240, 210, 170));
        p.setPen(QPen(QColor(60, 60, 60), 0.8));
        p.drawRect(QRectF(4, -2.5, 22, 5));
        p.restore();
    } else {
        // A green tick when the sheet is full.
        p.setPen(QPen(QColor(0, 150, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(34, 48), QPointF(39, 53), QPointF(50, 40)}));
    }
    return image;
}

void put32(QByteArray &out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void put16(QByteArray &out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void fourcc(QByteArray &out, const char *id) {
    out.append(id, 4);
}
void chunk(QByteArray &out, const char *id, const QByteArray &data) {
    fourcc(out, id);
    put32(out, static_cast<quint32>(data.size()));
    out.append(data);
    if (data.size() % 2)
        out.append('\0');
}
QByteArray list(const char *type, const QByteArray &body) {
    QByteArray out;
    fourcc(out, "LIST");
    put32(out, static_cast<quint32>(body.size() + 4));
    fourcc(out, type);
    out.append(body);
    return out;
}

} // namespace

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.avi>\n", argv[0]);
        return 2;
    }

    const int frameCount = kLines * kStepsPerLine + kHoldFrames;
    std::vector<QByteArray> frames;
    quint32 largest = 0;
    for (int f = 0; f < frameCount; ++f) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!drawFrame(f).save(&buffer, "JPEG", 85)) {
            std::fprintf(stderr, "JPEG writer not available\n");
            return 1;
        }
        largest = qMax(largest, static_cast<quint32>(jpeg.size()));
        frames.push_back(jpeg);
    }

    QByteArray avih;
    put32(avih, 1000000 / kFramesPerSec);          // microseconds per frame
    put32(avih, largest * kFramesPerSec);          // max bytes per second
    put32(avih, 0);                                // padding granularity
    put32(avih, 0x10);                             // AVIF_HASINDEX
    put32(avih, static_cast<quint32>(frameCount)); // total frames
    put32(avih, 0);                                // initial frames
    put32(avih, 1);                                // streams
    put32(avih, largest);                          // suggested buffer size
    put32(avih, kSize);
    put32(avih, kSize);
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);

    QByteArray strh;
    fourcc(strh, "vids");
    fourcc(strh, "MJPG");
    put32(strh, 0); // flags
    put16(strh, 0); // priority
    put16(strh, 0); // language
    put32(strh, 0); // initial frames
    put32(strh, 1); // scale
    put32(strh, kFramesPerSec);
    put32(strh, 0); // start
    put32(strh, static_cast<quint32>(frameCount));
    put32(strh, largest);
    put32(strh, 0xFFFFFFFFu); // quality: default
    put32(strh, 0);           // sample size
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, kSize);
    put16(strh, kSize);

    QByteArray strf; // BITMAPINFOHEADER
    put32(strf, 40);
    put32(strf, kSize);
    put32(strf, kSize);
    put16(strf, 1);  // planes
    put16(strf, 24); // bits per pixel
    fourcc(strf, "MJPG");
    put32(strf, kSize * kSize * 3);
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);

    QByteArray strl;
    chunk(strl, "strh", strh);
    chunk(strl, "strf", strf);
    QByteArray hdrl;
    chunk(hdrl, "avih", avih);
    hdrl.append(list("strl", strl));

    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray &jpeg : frames) {
        fourcc(idx1, "00dc");
        put32(idx1, 0x10);                                  // key frame
        put32(idx1, static_cast<quint32>(movi.size() + 4)); // from the 'movi' type
        put32(idx1, static_cast<quint32>(jpeg.size()));
        chunk(movi, "00dc", jpeg);
    }

    QByteArray body;
    fourcc(body, "AVI ");
    body.append(list("hdrl", hdrl));
    body.append(list("movi", movi));
    chunk(body, "idx1", idx1);

    QByteArray file;
    fourcc(file, "RIFF");
    put32(file, static_cast<quint32>(body.size()));
    file.append(body);

    QFile out(QString::fromLocal8Bit(argv[1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%d frames, %lld bytes\n", frameCount, static_cast<long long>(file.size()));
    return 0;
}
