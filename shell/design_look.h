#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace parceldb {

// The windows are laid out in fixed pixels for "MS Sans Serif"; where that
// face is missing the nearest sans-serif face stands in at the same pixel size.
QFont designFont(int pixelSize, bool bold = false);

// The lime of the splash card.
inline constexpr QColor kLime{0, 255, 0};

// Sets the colour a label's text is drawn in.
void setTextColor(QLabel& label, const QColor& color);

// A label with a fixed box keeps its box unless its text needs more room in
// the face in use; then the box grows around its centre for centred text and
// to the right and downwards for left-aligned text, so nothing is cut off.
void fitBoxToText(QLabel& label);

// A message box is at least as wide as a title bar needs to show its caption
// whole. Qt sizes the box to its text and leaves the caption too little room.
void makeRoomForCaption(QMessageBox& box);

// The width a window needs for its caption to show whole in the two kinds of
// title bar the program meets:
// - drawn by the window manager (openbox): the caption in a bold title face,
//   left-aligned after the window's icon and before its minimize, maximize and
//   close buttons, with the bar's margins (about 24 pixels each);
// - drawn by Qt itself (Wayland without server-side decorations): the caption
//   14 pixels high and centred over the whole width, clipped at three 18-pixel
//   buttons with their spacing and margins on the right, so the same room is
//   needed on the left as well.
inline constexpr int kTitleBarFurniture = 5 * 24;
inline constexpr int kCentredCaptionPixelSize = 14;
inline constexpr int kCentredCaptionButtons = 3 * 18 + 3 * 5 + 8 + 3;
int captionRoom(const QString& caption);

}  // namespace parceldb
