/*
 * Exports a versioned record whose function either shows a usage error or runs the windows. Start
 * data is moved out, so a request serves one run.
 */
#include "shell/window_module.h"

#include <utility>

#include "shell/usage_error_box.h"

namespace {

int runWindow(parceldb::WindowRequest& request) {
    if (!request.usageError.empty()) {
        parceldb::showUsageErrorBox(request.programPath, request.usageError);
        return 0;
    }
    return parceldb::runWindowFrontEnd(request.programPath, std::move(request.start));
}

}  // namespace

extern "C" __attribute__((visibility("default")))
const parceldb::WindowModuleEntry parceldb_create_window_entry{parceldb::kWindowInterfaceVersion, &runWindow};
