#pragma once

#include "values/Twips.h"

namespace velmora {

// The outer size of the main window in twips counts its frame, caption and
// menu bar. The workstation maps it to the client area (below the menu bar)
// with one fixed non-client allowance, so the same client size always gives
// the same layout, whether or not the window manager draws a frame. The
// width allowance is the one under which the widest controls of the layout
// (the connection indicator and the close button, 30 from the left and 165
// narrower than the window) end exactly at the client area's right edge.
inline constexpr int kNonClientWidthTw = 135;  // left and right borders
inline constexpr int kNonClientHeightTw = 765; // caption, menu bar, bottom border
inline constexpr int kDefaultOuterWidthTw = 6810;
inline constexpr int kDefaultOuterHeightTw = 8115;
// The window never gets smaller than its design size.
inline constexpr int kMinimumOuterWidthTw = kDefaultOuterWidthTw;
inline constexpr int kMinimumOuterHeightTw = kDefaultOuterHeightTw;

} // namespace velmora
