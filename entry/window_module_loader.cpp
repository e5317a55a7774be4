#include "entry/window_module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace parceldb {
namespace {

// The program's own file, whatever directory or link it was started through.
std::filesystem::path programDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::string loaderError() {
    const char* text = dlerror();
    return text ? text : "";
}

}  // namespace

WindowModule openWindowModule() {
    WindowModule module;
    module.path = (programDirectory() / PARCELDB_WINDOW_MODULE_DIRECTORY / kWindowModuleFile).lexically_normal();
    std::error_code error;
    module.installed = std::filesystem::exists(module.path, error);
    if (!module.installed) return module;
    void* handle = dlopen(module.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        module.loadError = loaderError();
        return module;
    }
    module.entryPoint = reinterpret_cast<WindowEntryPoint>(dlsym(handle, kWindowEntryPoint));
    if (!module.entryPoint) module.loadError = loaderError();
    return module;
}

}  // namespace parceldb
