#include "shell/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace parceldb {

void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect desktop = screen->availableGeometry();
    const QSize outer = window.size() + kFrameAllowance;
    const QPoint framePosition(desktop.x() + (desktop.width() - outer.width()) / 2,
                               desktop.y() + (desktop.height() - outer.height()) / 2);
    // The position of a window not yet made is that of its frame; once its
    // platform window exists, it is that of the client area.
    if (window.testAttribute(Qt::WA_WState_Created)) {
        window.move(framePosition + QPoint(kFrameAllowance.width() / 2, kFrameAllowance.height() - kFrameAllowance.width() / 2));
    } else {
        window.move(framePosition);
    }
}

}  // namespace parceldb
