/*
 * Finds the MySQL or MariaDB client library at run time and fills a table with its functions. load
 * tries the file names in order and keeps the first library that has every required entry point;
 * later calls return the same table. The table is only good as long as the handle kept beside it.
 */
#include "connection/client_library.h"

#include <dlfcn.h>

#include "connection/database_error.h"
#include "connection/joined.h"

namespace parceldb {
namespace {

// The library stays mapped after the last dlclose: it keeps process-wide
// state (its one-time initialisation) that must not disappear under it.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

void* openLibrary(const std::string& fileName) {
    // RTLD_NOLOAD only asks for a library already in the process; a hit still takes a reference of
    // its own, which HandleCloser gives back.
    if (void* loaded = dlopen(fileName.c_str(), kOpenFlags | RTLD_NOLOAD)) {
        return loaded;
    }
    return dlopen(fileName.c_str(), kOpenFlags);
}

template <typename Function>
bool lookUp(void* handle, const char* name, Function& entry) {
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    return entry != nullptr;
}

// Stops at the first missing name and leaves the later entries null, so the table is usable only
// after true.
bool lookUpAll(void* handle, ClientApi& api) {
    return lookUp(handle, "mysql_init", api.init) && lookUp(handle, "mysql_options", api.options) &&
           lookUp(handle, "mysql_real_connect", api.realConnect) && lookUp(handle, "mysql_query", api.query) &&
           lookUp(handle, "mysql_errno", api.errorNumber) && lookUp(handle, "mysql_error", api.errorText) &&
           lookUp(handle, "mysql_close", api.close) && lookUp(handle, "mysql_field_count", api.fieldCount) &&
           lookUp(handle, "mysql_store_result", api.storeResult) &&
           lookUp(handle, "mysql_free_result", api.freeResult) && lookUp(handle, "mysql_fetch_row", api.fetchRow) &&
           lookUp(handle, "mysql_use_result", api.useResult) &&
           lookUp(handle, "mysql_fetch_lengths", api.fetchLengths) &&
           lookUp(handle, "mysql_num_fields", api.fieldCountOfResult) &&
           lookUp(handle, "mysql_ping", api.ping) && lookUp(handle, "mysql_get_host_info", api.hostInfo);
}

}  // namespace

std::vector<std::string> defaultClientLibraryNames() { return {"libmariadb.so.3", "libmysqlclient.so.21"}; }

void ClientLibrary::HandleCloser::operator()(void* handle) const { dlclose(handle); }

ClientLibrary::ClientLibrary(std::vector<std::string> fileNames) : fileNames_(std::move(fileNames)) {}

const ClientApi& ClientLibrary::load() {
    if (handle_) return api_;
    for (const std::string& fileName : fileNames_) {
        std::unique_ptr<void, HandleCloser> candidate(openLibrary(fileName));
        // A fresh table for each candidate, so that pointers from a rejected library never mix
        // with the next one's.
        ClientApi api;
        if (candidate && lookUpAll(candidate.get(), api)) {
            // Optional, so the result is ignored; users of the table test `optionsv` for null.
            lookUp(candidate.get(), "mysql_optionsv", api.optionsv);
            handle_ = std::move(candidate);
            api_ = api;
            return api_;
        }
    }
    throw DatabaseError(0, "No dynamic library from the list " + joined(fileNames_) + " found");
}

}  // namespace parceldb
