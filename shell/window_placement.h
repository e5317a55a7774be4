#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QScrollBar;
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

class ContentScroller;

// As centreOnScreen, for a window whose children lie at fixed places and
// which scrolls them: one larger than the available area is first cut down
// to it, with room for its scroll bars where the area has it.
void fitOnScreen(QWidget& window, const ContentScroller& scroller);

// Scrolls the children of a window laid out at fixed places over its
// client size, once the window is smaller than that: scroll bars along the
// right and bottom edges, and the mouse wheel, move every other child. The
// children keep their parent, so the window looks and behaves as laid out
// wherever it has the room.
class ContentScroller : public QObject {
public:
    // The window's children and its present size make the content.
    explicit ContentScroller(QWidget& window);

    // The largest size up to the content's that fits `room`, where a window cut
    // down on one side is widened by the scroll bar that then shows, when it can be.
    QSize sizeWithin(QSize room) const;
    // Scrolls as little as brings `child` (one of the window's) wholly into view, where it fits.
    void ensureVisible(const QWidget& child);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    QRect seenArea() const;
    void scrollTo(QPoint offset);

    QWidget& window_;
    QSize contentSize_;
    std::vector<QPointer<QWidget>> content_;
    QScrollBar* vertical_;
    QScrollBar* horizontal_;
    QPoint offset_;
};

}  // namespace parceldb
