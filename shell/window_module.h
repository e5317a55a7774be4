#pragma once

#include <string>

#include "shell/window_front_end.h"

// The window front-end as a module that the program opens at run time
// (parceldb-create-window.so), so that the command line maps no GUI library.
// The program and the module come from one build and one package version, so
// the request travels as a C++ object behind the one C entry point.

namespace parceldb {

// What the program asks of the window front-end.
struct WindowRequest {
    char* programPath = nullptr;  // argv[0]: the application's title is made from it
    // Not empty: the command line or an option file is wrong; the text is shown
    // in a message box (it has already gone to standard error), and nothing starts.
    std::string usageError;
    WindowStart start;  // otherwise: what the window starts with
};

// The module's one exported entry point. Returns the window's exit status;
// for a usage error, 0 once the box is closed (the program ends with its own
// status for a usage error).
inline constexpr char kWindowEntryPoint[] = "parceldb_create_window";
using WindowEntryPoint = int (*)(WindowRequest& request);

// The module's file, in the directory kWindowModuleDirectory (relative to the
// program's own directory) names; the build tree keeps the same layout.
inline constexpr char kWindowModuleFile[] = "parceldb-create-window.so";

}  // namespace parceldb
