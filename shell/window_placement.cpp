#include "shell/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace parceldb {

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desktop = screen->availableGeometry();
    const QSize outer = window.size() + kFrameAllowance;
    // A window larger than the screen keeps its title bar, and its left edge, on it.
    const QPoint framePosition(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
                               desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
    // Qt takes the position of a window not yet made as that of its frame;
    // once its platform window exists, as that of its client area, which lies
    // inside the frame by one border and the caption.
    const int border = kFrameAllowance.width() / 2;
    const QPoint clientOffset(border, kFrameAllowance.height() - border);
    window.move(window.testAttribute(Qt::WA_WState_Created) ? framePosition + clientOffset : framePosition);
}

}  // namespace parceldb
