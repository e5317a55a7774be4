#include "shell/design_look.h"

#include <QLabel>
#include <QPalette>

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
        if (label.alignment() & Qt::AlignHCenter) box.adjust(-(extra / 2), 0, extra - extra / 2, 0);
        else box.setWidth(needed.width());
    }
    if (needed.height() > box.height()) box.setHeight(needed.height());
    label.setGeometry(box);
}

}  // namespace parceldb
