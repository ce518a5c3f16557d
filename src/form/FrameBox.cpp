#include "FrameBox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace velmora {

namespace {
// The caption begins this far from the frame's left edge and keeps a blank of
// this width on either side of its text, where the line is broken.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionBlank = 2;
} // namespace

int FrameBox::lineTop() const {
    if (title().isEmpty())
        return 0;
    return fontMetrics().height() / 2;
}

QRect FrameBox::captionRect() const {
    if (title().isEmpty())
        return {};
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(title());
    return QRect(kCaptionIndent, 0, textWidth + 2 * kCaptionBlank, metrics.height())
        .intersected(rect().adjusted(0, 0, -kCaptionIndent, 0));
}

void FrameBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // An etched line: the frame's shadow and light colours, as a sunken box one line wide.
    const QRect line = rect().adjusted(0, lineTop(), 0, 0);
    qDrawShadeRect(&painter, line, palette(), true, 1, 0, nullptr);

    const QRect caption = captionRect();
    if (caption.isEmpty())
        return;
    painter.fillRect(caption, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, caption.adjusted(kCaptionBlank, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextHideMnemonic, palette(), isEnabled(),
                          title(), foregroundRole());
}

} // namespace velmora
