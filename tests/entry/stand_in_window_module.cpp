// A window module that is not the window: it says on standard error that the
// request reached it, and returns 7. Built once with the program's interface
// version, once with another, and once as the first modules were made (the
// function alone, without a version), so that the tests see which of them the
// program hands its request to.
#include <cstdio>

#include "shell/window_module.h"

namespace {

int reached(parceldb::WindowRequest&) {
    std::fputs("stand-in window module: the request reached it\n", stderr);
    return 7;
}

}  // namespace

#ifdef STAND_IN_UNVERSIONED
extern "C" __attribute__((visibility("default"))) int parceldb_create_window(parceldb::WindowRequest& request) {
    return reached(request);
}
#else
extern "C" __attribute__((visibility("default")))
const parceldb::WindowModuleEntry parceldb_create_window_entry{STAND_IN_INTERFACE_VERSION, &reached};
#endif
