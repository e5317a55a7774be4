#pragma once

#include <string>

#include "shell/window_module.h"

namespace parceldb {

// The window front-end's module, opened with the dynamic loader. It is never
// closed: Qt leaves exit handlers and threads behind that need its code
// until the process ends.
struct WindowModule {
    WindowEntryPoint entryPoint = nullptr;  // null when it could not be opened
    bool installed = false;                 // false: its file is not there (its package is not installed)
    std::string loadError;                  // the loader's words, when installed but not opened
};

WindowModule openWindowModule();

}  // namespace parceldb
