#include "shell/application_title.h"

namespace parceldb {

QString applicationTitle(const QString& programFilePath) {
    QString name = programFilePath.mid(programFilePath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    // The first character stays as it is (it may take two UTF-16 units).
    const qsizetype firstLength =
        name.front().isHighSurrogate() && name.size() > 1 && name.at(1).isLowSurrogate() ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

}  // namespace parceldb
