#include "WindowLayout.h"

#include "WindowSize.h"

#include <algorithm>
#include <cmath>

namespace velmora {

int half(double x) {
    double whole = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5)
        whole = 2.0 * std::round(x / 2.0);
    return static_cast<int>(whole) / 2;
}

namespace {

int rightOf(const QRect &r) {
    return r.left() + r.width();
}
int bottomOf(const QRect &r) {
    return r.top() + r.height();
}

} // namespace

FormLayout layoutForOuterSize(int W, int H) {
    FormLayout f = designLayout();

    // Minimum size and page control.
    W = std::max(W, kMinimumOuterWidthTw);
    H = std::max(H, kMinimumOuterHeightTw);
    f.SSTab1.setWidth(W - 165);
    f.SSTab1.setHeight(H - 1890);
    const int Tw = f.SSTab1.width();
    const int Th = f.SSTab1.height();

    // Settings page: the frame is centred in the page control, 200 lower than
    // the centre, and never wider than 13000.
    f.Frame1.setWidth(Tw - 210);
    f.Frame1.setHeight(Th - 510);
    if (f.Frame1.width() > 13000)
        f.Frame1.setWidth(13000);
    f.Frame1.moveLeft(half(Tw) - half(f.Frame1.width()));
    f.Frame1.moveTop(half(Th) - half(f.Frame1.height()) + 200);
    f.Combo1.setWidth(f.Frame1.width() - 210);
    f.Combo2.setWidth(f.Frame1.width() - 210);
    f.Text1.setWidth(f.Frame1.width() - 870);
    f.Text2.setWidth(f.Frame1.width() - 870);
    f.Command7[0].moveLeft(rightOf(f.Text2));
    f.Command7[2].moveLeft(f.Command7[0].left());
    f.Command7[1].moveLeft(rightOf(f.Command7[0]));
    f.Command7[3].moveLeft(f.Command7[1].left());
    f.Check1.setWidth(f.Combo1.width());
    f.Frame5.setWidth(f.Combo1.width());
    f.Frame7.setWidth(f.Combo1.width());
    f.Command6.setWidth(f.Combo1.width());
    f.Command6.moveTop(f.Frame1.height() - 555);
    f.Text3.setWidth(f.Frame5.width() - 1350);
    f.Text4.setWidth(f.Text3.width());
    f.Command5.moveLeft(rightOf(f.Text3));
    f.Command8.moveLeft(f.Command5.left());

    // Under the pages.
    f.Label6.setWidth(Tw);
    f.Command2.setWidth(Tw);

    // Mark page: the mark frame is centred horizontally in its page and
    // vertically in the space below the group strip, never larger than
    // 12000 x 6000.
    f.Frame2.setWidth(Tw - 120);
    f.Frame2.setHeight(Th - 510);
    f.Label5.setWidth(f.Frame2.width() - 240);
    f.txtOutput.setWidth(f.Label5.width());
    f.Picture2.setWidth(f.Label5.width());
    f.Label10.setWidth(f.Label5.width());
    f.Frame3.setHeight(Th - 2730);
    f.Frame3.setWidth(f.Label5.width());
    if (f.Frame3.width() > 12000)
        f.Frame3.setWidth(12000);
    if (f.Frame3.height() > 6000)
        f.Frame3.setHeight(6000);
    f.Frame3.moveLeft(half(f.Frame2.width()) - half(f.Frame3.width()));
    const int stripBottom = bottomOf(f.Picture2);
    const int gap = f.Frame2.height() - stripBottom;
    f.Frame3.moveTop(stripBottom + (gap / 2 - half(f.Frame3.height())));
    f.Command1.moveTop(f.Frame3.height() - 705);
    f.txtSend.setWidth(f.Frame3.width() - 210);
    f.Command1.setWidth(f.Frame3.width() - 210);

    // The keypad: three rows of four keys with gaps of 60, filling the space
    // between the top of the first row and the send button. Column 0 keeps its
    // left and row 0 its top.
    const int keypadWidth = f.Command1.width();
    const int keypadHeight = f.Command1.top() - f.Command3[0].top() - 60;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            const auto i = static_cast<size_t>(4 * r + c);
            QRect &key = f.Command3[i];
            key.setWidth(keypadWidth / 4 - 50);
            key.setHeight(keypadHeight / 3 - 30);
            if (c > 0)
                key.moveLeft(rightOf(f.Command3[i - 1]) + 60);
            if (r > 0)
                key.moveTop(bottomOf(f.Command3[i - 4]) + 60);
        }
    }

    // Sent-marks page.
    f.Frame4.setWidth(Tw - 210);
    f.Frame4.setHeight(Th - 510);
    f.Picture1.setWidth(f.Frame4.width() - 240);
    f.Command4.moveLeft(f.Picture1.width() - f.Command4.width() - 45);
    // The athlete filter ends where the export button begins, instead of
    // running under it.
    f.Combo3[1].setWidth(f.Command4.left() - f.Combo3[1].left());
    f.ListView1.setWidth(f.Picture1.width());
    f.ListView1.setHeight(f.Frame4.height() - 780);

    // Bottom of the window.
    f.Label6.moveTop(H - 1845);
    f.Command2.moveTop(H - 1515);
    return f;
}

} // namespace velmora
