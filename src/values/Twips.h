#pragma once

#include <QRect>
#include <cmath>

namespace velmora {

// Sizes of the window and its controls are given in twips: 15 twips are one
// device-independent pixel.
inline constexpr int kTwipsPerPixel = 15;

inline int twipsToPixels(int twips) {
    return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

inline int pixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// A rectangle given in twips (left, top, width, height) as pixels. Edges are
// rounded, so neighbouring controls keep touching.
inline QRect twipsRectToPixels(const QRect &tw) {
    const int l = twipsToPixels(tw.x());
    const int t = twipsToPixels(tw.y());
    const int r = twipsToPixels(tw.x() + tw.width());
    const int b = twipsToPixels(tw.y() + tw.height());
    return QRect(l, t, r - l, b - t);
}

} // namespace velmora
