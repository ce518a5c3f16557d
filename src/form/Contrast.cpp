#include "Contrast.h"

#include <cmath>

namespace velmora {

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor backgroundForText(const QColor &text, const QColor &preferred, double minRatio) {
    // Light text wants a darker background, dark text a lighter one; the
    // direction is the one that can reach the larger contrast.
    const bool darken = contrastRatio(text, Qt::black) >= contrastRatio(text, Qt::white);
    const QColor hsl = preferred.toHsl();
    for (int lightness = hsl.lightness(); lightness >= 0 && lightness <= 255; lightness += darken ? -1 : 1) {
        const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness).toRgb();
        if (contrastRatio(text, candidate) >= minRatio)
            return candidate;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace velmora
