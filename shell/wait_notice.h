#pragma once

#include <QString>

#include "creation/wait_notice_text.h"  // kSilentWaitMs, waitNoticeLine
#include "creation/wait_subject.h"

namespace parceldb {

// The notice line while a statement has waited `waitedSeconds`, as
// waitNoticeLine words it.
QString waitNoticeText(const WaitSubject& subject, int waitedSeconds);

}  // namespace parceldb
