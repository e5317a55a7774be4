#pragma once

#include <QString>

namespace parceldb {

// The application title made from the program file's path: the file name
// without its directory and without everything from its first "." on, with
// its first character unchanged and the rest in lower case.
// "/usr/bin/parceldb-create" gives "parceldb-create", "PARCELDB.EXE" "Parceldb".
QString applicationTitle(const QString& programFilePath);

}  // namespace parceldb
