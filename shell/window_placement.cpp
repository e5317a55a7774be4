/*
 * Centres windows on the primary screen and scrolls the children of those too large for it. A
 * ContentScroller records the window's size and children once, at construction, so the layout must
 * be complete by then. fitOnScreen asks it for a size, resizes, then centres. Resize events reach
 * arrange through an event filter; changes of a bar's value, from the wheel, the bars or
 * ensureVisible, end in scrollTo, which moves the children.
 */
#include "shell/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace parceldb {
namespace {

QRect availableArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

void centreOnScreen(QWidget& window) {
    const QRect desktop = availableArea();
    if (desktop.isEmpty()) return;
    const QSize outer = window.size() + kFrameAllowance;
    // A window larger than the screen keeps its title bar, and its left edge, on it.
    const QPoint framePosition(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
                               desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
    // Qt takes the position of a window not yet made as that of its frame;
    // once its platform window exists, as that of its client area, which lies
    // inside the frame by one border and the caption.
    const int border = kFrameAllowance.width() / 2;
    // With the 8 by 27 allowance the border is 4, so the client area starts 4 pixels right and 23
    // down.
    const QPoint clientOffset(border, kFrameAllowance.height() - border);
    window.move(window.testAttribute(Qt::WA_WState_Created) ? framePosition + clientOffset : framePosition);
}

void fitOnScreen(QWidget& window, const ContentScroller& scroller) {
    const QRect desktop = availableArea();
    if (!desktop.isEmpty()) {
        const QSize size = scroller.sizeWithin(desktop.size() - kFrameAllowance);
        if (size != window.size()) {
            // Qt holds a resize within the window's limits, so a fixed-size window needs them
            // loosened first. Centring comes last because it reads the new size.
            window.setMinimumSize(window.minimumSize().boundedTo(size));
            window.setMaximumSize(window.maximumSize().expandedTo(size));
            window.resize(size);
        }
    }
    centreOnScreen(window);
}

ContentScroller::ContentScroller(QWidget& window)
    : QObject(&window),
      window_(window),
      contentSize_(window.size()),
      vertical_(new QScrollBar(Qt::Vertical, &window)),
      horizontal_(new QScrollBar(Qt::Horizontal, &window)) {
    // The bars are already children of the window here, so they are left out, as are child windows
    // such as dialogs.
    for (QObject* child : window.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && widget != vertical_ && widget != horizontal_) content_.push_back(widget);
    }
    for (QScrollBar* bar : {vertical_, horizontal_}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { scrollTo(QPoint(horizontal_->value(), vertical_->value())); });
    }
    window.installEventFilter(this);
    arrange();
}

QSize ContentScroller::sizeWithin(QSize room) const {
    QSize size = contentSize_.boundedTo(room);
    const int bar = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window_);
    // With content 400 by 300, room 500 by 200 and a 16-pixel bar, the height is cut to 200 and
    // the width grows to 416, so the vertical bar covers no content.
    if (size.height() < contentSize_.height()) size.setWidth(std::min(contentSize_.width() + bar, room.width()));
    if (size.width() < contentSize_.width()) size.setHeight(std::min(contentSize_.height() + bar, room.height()));
    return size;
}

QRect ContentScroller::seenArea() const {
    return QRect(0, 0, window_.width() - (vertical_->isVisibleTo(&window_) ? vertical_->width() : 0),
                 window_.height() - (horizontal_->isVisibleTo(&window_) ? horizontal_->height() : 0));
}

void ContentScroller::ensureVisible(const QWidget& child) {
    const QRect seen = seenArea();
    const QRect place = child.geometry();
    // Positions are relative to the present scroll. A child spanning 180 to 219 with the view
    // ending at 199 shifts by 20; one spanning 10 to 299 shifts by only 10, so its start stays in
    // view when it cannot fit. A negative start scrolls back.
    const auto shift = [](int start, int end, int seenEnd) {
        if (end > seenEnd) return std::min(end - seenEnd, start);
        return std::min(start, 0);
    };
    horizontal_->setValue(horizontal_->value() + shift(place.left(), place.right(), seen.right()));
    vertical_->setValue(vertical_->value() + shift(place.top(), place.bottom(), seen.bottom()));
}

bool ContentScroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_) return false;
    if (event->type() == QEvent::Resize) {
        arrange();
    } else if (event->type() == QEvent::Wheel) {
        // A turn of the wheel over any part of the window that does not take it itself.
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = vertical_->isVisibleTo(&window_) ? vertical_ : horizontal_;
        if (bar->isVisibleTo(&window_) && wheel->angleDelta() != QPoint()) {
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            // Three steps for a notch of a wheel (120), in proportion for a touchpad's finer turns.
            bar->setValue(bar->value() - delta * bar->singleStep() * 3 / 120);
            return true;
        }
    }
    return false;
}

// The bars show only where the window is smaller than the content, each taking
// its room from what the content is seen through.
void ContentScroller::arrange() {
    const int extent = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window_);
    const QSize window = window_.size();
    // Each bar takes room that may make the other necessary, so height is tested twice. With
    // content 400 by 300, a 390 by 310 window and a 16-pixel bar, the height suffices at first,
    // but the horizontal bar leaves 294 and the vertical one is needed too.
    bool needVertical = window.height() < contentSize_.height();
    bool needHorizontal = window.width() - (needVertical ? extent : 0) < contentSize_.width();
    needVertical = window.height() - (needHorizontal ? extent : 0) < contentSize_.height();
    const QSize seen(window.width() - (needVertical ? extent : 0), window.height() - (needHorizontal ? extent : 0));

    // Narrowing the range clamps the bar's value, so enlarging the window brings scrolled content
    // back; at full size the range is zero.
    vertical_->setRange(0, std::max(0, contentSize_.height() - seen.height()));
    vertical_->setPageStep(std::max(1, seen.height()));
    vertical_->setSingleStep(std::max(1, window_.fontMetrics().height()));
    horizontal_->setRange(0, std::max(0, contentSize_.width() - seen.width()));
    horizontal_->setPageStep(std::max(1, seen.width()));
    horizontal_->setSingleStep(std::max(1, window_.fontMetrics().height()));
    vertical_->setGeometry(seen.width(), 0, extent, seen.height());
    horizontal_->setGeometry(0, seen.height(), seen.width(), extent);
    vertical_->setVisible(needVertical);
    horizontal_->setVisible(needHorizontal);
    vertical_->raise();
    horizontal_->raise();
    scrollTo(QPoint(horizontal_->value(), vertical_->value()));
}

void ContentScroller::scrollTo(QPoint offset) {
    // Old minus new: scrolling from 0 to 30 moves the children up by 30.
    const QPoint delta = offset_ - offset;
    if (delta.isNull()) return;
    offset_ = offset;
    for (QWidget* widget : content_) {
        if (widget) widget->move(widget->pos() + delta);
    }
}

}  // namespace parceldb
