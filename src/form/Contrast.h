#pragma once

#include <QColor>

namespace velmora {

// Contrast between two colours as the accessibility guidelines measure it:
// (lighter luminance + 0.05) / (darker luminance + 0.05), from 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// A background for text of the given colour: the preferred colour made darker
// (for light text) or lighter (for dark text), in steps of lightness, until the
// text stands out from it by at least minRatio. The hue and saturation stay.
QColor backgroundForText(const QColor &text, const QColor &preferred, double minRatio);

} // namespace velmora
