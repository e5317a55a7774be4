#include "shell/window_module.h"

#include <type_traits>
#include <utility>

#include "shell/usage_error_box.h"

extern "C" __attribute__((visibility("default"))) int parceldb_create_window(parceldb::WindowRequest& request) {
    if (!request.usageError.empty()) {
        parceldb::showUsageErrorBox(request.programPath, request.usageError);
        return 0;
    }
    return parceldb::runWindowFrontEnd(request.programPath, std::move(request.start));
}

// The program calls it through this type, found by the name kWindowEntryPoint.
static_assert(std::is_same_v<decltype(&parceldb_create_window), parceldb::WindowEntryPoint>);
