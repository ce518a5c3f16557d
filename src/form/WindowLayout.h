#pragma once

#include "FormLayout.h"

namespace velmora {

// Rounds x to the nearest whole number (an exact half goes to the even
// neighbour), then divides by 2 and drops the remainder.
int half(double x);

// The layout of the main window for its outer size in twips (frame, caption
// and menu bar included). One pure function: it starts from the design
// layout and recomputes, in a fixed order, every position and size that
// follows the window's size; each step reads what the earlier ones set.
// A size below the minimum is laid out as the minimum, as the window itself
// springs back to it. Controls no step names keep their design values.
FormLayout layoutForOuterSize(int outerWidthTw, int outerHeightTw);

} // namespace velmora
