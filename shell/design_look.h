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

// A message box is at least as wide as the window manager's title bar needs
// to show its caption whole beside the window's icon and buttons. Qt sizes
// the box to its text and leaves the caption too little room for that.
void makeRoomForCaption(QMessageBox& box);

// The room a message box leaves for its caption in the title bar: the caption
// in a bold title face, plus the window's icon, its minimize, maximize and
// close buttons and the bar's margins (about 24 pixels each in common themes).
inline constexpr int kTitleBarFurniture = 5 * 24;
int captionRoom(const QString& caption);

}  // namespace parceldb
