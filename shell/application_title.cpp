#include "shell/application_title.h"

namespace parceldb {

QString applicationTitle(const QString& programFilePath) {
    QString name = programFilePath.mid(programFilePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    // The first letter may take two UTF-16 units; it becomes one letter in
    // title case ("ß" stays one letter, unlike with QString::toUpper).
    const bool pair = name.front().isHighSurrogate() && name.size() > 1 && name.at(1).isLowSurrogate();
    const char32_t first = QChar::toTitleCase(pair ? QChar::surrogateToUcs4(name.at(0), name.at(1))
                                                   : char32_t(name.front().unicode()));
    return QString::fromUcs4(&first, 1) + name.mid(pair ? 2 : 1).toLower();
}

}  // namespace parceldb
