/*
 * Finds the window front-end's shared library from the running program's own location, opens it
 * and checks its interface version. The function to run is given out only after that check; every
 * earlier return leaves entryPoint null, with the other fields telling why.
 */
#include "entry/window_module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace parceldb {
namespace {

constexpr char kProgramFile[] = "/proc/self/exe";

std::string loaderError() {
    // dlerror gives null when nothing has failed since its last call, and a std::string must not
    // be built from null.
    const char* text = dlerror();
    return text ? text : "";
}

}  // namespace

WindowModule openWindowModule() {
    WindowModule module;
    // The program's own file, whatever directory or link it was started
    // through; never a path relative to the working directory.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink(kProgramFile, error);
    if (error) {
        module.installed = true;  // unknown: the reason is reported, not a missing package
        module.loadError = std::string(kProgramFile) + ": " + error.message();
        return module;
    }
    const std::filesystem::path file =
        (program.parent_path() / PARCELDB_WINDOW_MODULE_DIRECTORY / kWindowModuleFile).lexically_normal();
    module.file = file.string();
    module.installed = std::filesystem::exists(file, error);
    if (!module.installed) return module;
    // RTLD_NOW resolves the module's functions here, so a missing one fails this call instead of
    // ending the program later.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        module.loadError = loaderError();
        return module;
    }
    const auto* entry = static_cast<const WindowModuleEntry*>(dlsym(handle, kWindowModuleEntry));
    if (!entry) {
        // Read before the next dlsym, which would replace or clear the loader's pending message.
        const std::string missingEntry = loaderError();
        if (dlsym(handle, kUnversionedWindowEntryPoint)) {
            module.otherInterfaceVersion = kUnversionedWindowInterface;
        } else {
            module.loadError = missingEntry;
        }
        return module;
    }
    if (entry->interfaceVersion != kWindowInterfaceVersion) {
        module.otherInterfaceVersion = entry->interfaceVersion;
        return module;
    }
    module.entryPoint = entry->run;
    return module;
}

}  // namespace parceldb
