#pragma once

#include <string>

namespace parceldb {

// Shows a usage or option-file error in a message box captioned with the
// application's title, for a program started from a menu where nobody reads
// standard error. Without a display (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM) there is nothing to show it on, and nothing is shown.
void showUsageErrorBox(char* programPath, const std::string& text);

}  // namespace parceldb
