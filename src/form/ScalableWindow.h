#pragma once

#include "FormLayout.h"

#include <QSize>
#include <Qt>

namespace velmora {

// What the layout that follows the window's size needs of the main window:
// its outer size in twips, whether it is minimised or maximised, and the
// placing of its controls.
class ScalableWindow {
public:
    virtual QSize outerSizeTwips() const = 0;
    virtual void setOuterSizeTwips(int widthTw, int heightTw) = 0;
    virtual Qt::WindowStates sizeState() const = 0;
    virtual void applyLayout(const FormLayout &layout) = 0;

protected:
    ~ScalableWindow() = default;
};

} // namespace velmora
