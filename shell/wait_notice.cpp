/*
 * Turns the notice line, taken as UTF-8, into a QString.
 */
#include "shell/wait_notice.h"

namespace parceldb {

QString waitNoticeText(const WaitSubject& subject, int waitedSeconds) {
    return QString::fromStdString(waitNoticeLine(subject, waitedSeconds));
}

}  // namespace parceldb
