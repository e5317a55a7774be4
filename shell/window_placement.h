#pragma once

#include <QSize>

class QWidget;

namespace parceldb {

// The frame a window manager adds around a window's client area, as the
// windows were laid out for: a 4-pixel sizeable border on each side and a
// 19-pixel caption. The platform tells a window's real frame only once the
// window is on screen, which is too late to place it without a jump.
inline constexpr QSize kFrameAllowance{8, 27};

// Places a top-level window so that its client area within that frame sits
// in the middle of the primary screen's available area; one larger than that
// area lies at its top left, with its title bar on the screen. Every window of the
// program is placed this way, so none jumps when the next one replaces it.
void centreOnScreen(QWidget& window);

}  // namespace parceldb
