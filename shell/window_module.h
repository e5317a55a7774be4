#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "shell/window_front_end.h"

// The window front-end as a module that the program opens at run time
// (parceldb-create-window.so), so that the command line maps no GUI library.
// The request travels as a C++ object, which only a program built against the
// same interface may hand over: the module's one exported symbol is a plain C
// record whose first member is the interface's version, and the program reads
// that before anything else.

namespace parceldb {

// Raise it whenever WindowRequest, WindowStart or anything they hold changes
// its layout or meaning, or the entry point its signature.
inline constexpr std::uint32_t kWindowInterfaceVersion = 2;

// The first modules exported only the function, under this name and without
// a version; the program tells them apart by it.
inline constexpr std::uint32_t kUnversionedWindowInterface = 1;
inline constexpr char kUnversionedWindowEntryPoint[] = "parceldb_create_window";

// What the program asks of the window front-end.
struct WindowRequest {
    char* programPath = nullptr;  // argv[0]: the application's title is made from it
    // Not empty: the command line or an option file is wrong; the text is shown
    // in a message box (it has already gone to standard error), and nothing starts.
    std::string usageError;
    WindowStart start;  // otherwise: what the window starts with
};

// Returns the window's exit status; for a usage error, 0 once the box is
// closed (the program ends with its own status for a usage error).
using WindowEntryPoint = int (*)(WindowRequest& request);

// The module's one exported symbol, named kWindowModuleEntry. Every version
// keeps interfaceVersion first and 32 bits wide, so that any program can read
// it; what follows is valid only when it equals the program's own version.
struct WindowModuleEntry {
    std::uint32_t interfaceVersion;
    WindowEntryPoint run;
};
static_assert(std::is_standard_layout_v<WindowModuleEntry> && offsetof(WindowModuleEntry, interfaceVersion) == 0);
inline constexpr char kWindowModuleEntry[] = "parceldb_create_window_entry";

// The module's file, in the directory kWindowModuleDirectory (relative to the
// program's own directory) names; the build tree keeps the same layout.
inline constexpr char kWindowModuleFile[] = "parceldb-create-window.so";

}  // namespace parceldb
