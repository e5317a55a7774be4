#pragma once

#include <QColor>
#include <QFont>

class QLabel;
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

}  // namespace parceldb
