/*
 * Chooses fonts and text colours for windows laid out in fixed pixels, and widens labels and
 * message boxes whose text would otherwise be cut. makeRoomForCaption measures the title through
 * captionRoom when called, so the title must be set first. Font measuring needs the application
 * object to exist.
 */
#include "shell/design_look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QSpacerItem>

#include <algorithm>

namespace parceldb {

QFont designFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void setTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

void fitBoxToText(QLabel& label) {
    const QSize needed = label.sizeHint();
    QRect box = label.geometry();
    if (needed.width() > box.width()) {
        const int extra = needed.width() - box.width();
        // An odd surplus goes to the right: for a box 100 wide and text 107 wide, extra is 7, so
        // the left edge moves 3 and the right edge 4.
        if (label.alignment() & Qt::AlignHCenter) box.adjust(-(extra / 2), 0, extra - extra / 2, 0);
        else box.setWidth(needed.width());
    }
    if (needed.height() > box.height()) box.setHeight(needed.height());
    label.setGeometry(box);
}

int captionRoom(const QString& caption) {
    QFont boldFace = QApplication::font("QMdiSubWindowTitleBar");
    boldFace.setBold(true);
    const int besideTheButtons = QFontMetrics(boldFace).horizontalAdvance(caption) + kTitleBarFurniture;
    QFont centredFace = QApplication::font();
    centredFace.setPixelSize(kCentredCaptionPixelSize);
    // Centred text loses room on both sides, so the 80 pixels of buttons count twice: the
    // caption's width plus 160.
    const int centred = QFontMetrics(centredFace).horizontalAdvance(caption) + 2 * kCentredCaptionButtons;
    return std::max(besideTheButtons, centred);
}

void makeRoomForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    // The box takes the width of its layout; a spacer across the bottom widens it.
    grid->addItem(new QSpacerItem(captionRoom(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace parceldb
