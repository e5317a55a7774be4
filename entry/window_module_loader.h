#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "shell/window_module.h"

namespace parceldb {

// The window front-end's module, opened with the dynamic loader. It is never
// closed: Qt leaves exit handlers and threads behind that need its code
// until the process ends.
struct WindowModule {
    // Null unless the module was opened and speaks the program's interface.
    WindowEntryPoint entryPoint = nullptr;
    bool installed = false;  // false: its file is not there (its package is not installed)
    std::string file;        // where it was looked for
    std::string loadError;   // the loader's words, when installed but not opened
    // Set when the module was opened but was built for another interface
    // version than the program's (kWindowInterfaceVersion): nothing is handed to it.
    std::optional<std::uint32_t> otherInterfaceVersion;
};

WindowModule openWindowModule();

}  // namespace parceldb
