#pragma once

#include <mysql.h>

#include <memory>
#include <string>
#include <vector>

namespace parceldb {

// The file names tried, in order, when the client library is loaded.
std::vector<std::string> defaultClientLibraryNames();

// The entry points of the MySQL/MariaDB client library the connection uses,
// typed from the Connector/C declarations.
struct ClientApi {
    decltype(&::mysql_init) init = nullptr;
    decltype(&::mysql_options) options = nullptr;
    decltype(&::mysql_real_connect) realConnect = nullptr;
    decltype(&::mysql_query) query = nullptr;
    decltype(&::mysql_errno) errorNumber = nullptr;
    decltype(&::mysql_error) errorText = nullptr;
    decltype(&::mysql_close) close = nullptr;
    decltype(&::mysql_field_count) fieldCount = nullptr;
    decltype(&::mysql_store_result) storeResult = nullptr;
    decltype(&::mysql_free_result) freeResult = nullptr;
    decltype(&::mysql_fetch_row) fetchRow = nullptr;
    decltype(&::mysql_use_result) useResult = nullptr;
    decltype(&::mysql_fetch_lengths) fetchLengths = nullptr;
    decltype(&::mysql_num_fields) fieldCountOfResult = nullptr;
    decltype(&::mysql_ping) ping = nullptr;
    decltype(&::mysql_get_host_info) hostInfo = nullptr;
    // MariaDB's library only (nothing elsewhere): the options whose numbers
    // differ between the libraries, TLS among them, go through this one.
    decltype(&::mysql_optionsv) optionsv = nullptr;
};

// Loads the client library at run time. A library already in the process is
// reused; a failed load is tried again at the next call of load().
class ClientLibrary {
public:
    explicit ClientLibrary(std::vector<std::string> fileNames = defaultClientLibraryNames());

    // Throws DatabaseError("No dynamic library from the list ... found").
    const ClientApi& load();
    bool isLoaded() const { return handle_ != nullptr; }
    const std::vector<std::string>& fileNames() const { return fileNames_; }

private:
    struct HandleCloser {
        void operator()(void* handle) const;
    };

    std::vector<std::string> fileNames_;
    std::unique_ptr<void, HandleCloser> handle_;
    ClientApi api_;
};

}  // namespace parceldb
