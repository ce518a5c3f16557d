#pragma once

#include <QGroupBox>

namespace velmora {

// A frame drawn the way the inventory's positions assume: its top line runs
// through the middle of the caption, and the caption stands over the line on
// the frame's background, so that controls placed a little below the top
// edge sit inside the frame, clear of both. The toolkit's own group boxes
// draw the caption above the line instead, which puts the line under those
// controls. Without a caption the line runs along the top edge.
class FrameBox : public QGroupBox {
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    // The row of the top line, in the frame's own coordinates.
    int lineTop() const;
    // Where the caption is drawn; empty without a caption.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
