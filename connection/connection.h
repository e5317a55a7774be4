#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/client_library.h"
#include "connection/connection_settings.h"
#include "connection/database_error.h"
#include "connection/statement.h"

namespace parceldb {

// The program's one connection to the server (the main window's ZC0).
class Connection {
public:
    explicit Connection(std::vector<std::string> libraryNames = defaultClientLibraryNames(),
                        ConnectionOptions options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Does nothing when already open. Throws DatabaseError.
    void open();
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    // A second connection, opened now, to the same server with the same
    // options and client library. Throws DatabaseError.
    std::unique_ptr<Connection> openAnother() const;

    // An open connection that the server has closed meanwhile (a restart, a
    // timeout) is opened again; a closed one is left for the next statement
    // to open. Nothing but the library's ping goes to the server.
    void renewIfStale();

    // Sends one query, as bytes already in the server's code page, opening
    // the connection first when it is closed; any rows returned are discarded.
    // Throws DatabaseError; the connection stays open unless it was lost.
    void send(const std::string& bytes);
    // The same, keeping the first column of the first row (nothing for NULL or no row).
    std::optional<std::string> sendForValue(const std::string& bytes);
    // The same, handing every row to `eachRow` as it arrives (the rows are
    // not all held in memory), its bytes unconverted.
    void sendForRows(const std::string& bytes, const RowHandler& eachRow);
    // Whether the open connection runs over TCP rather than a local socket,
    // as the client library describes it; false when it is closed.
    bool overTcp();

private:
    struct HandleCloser {
        decltype(&::mysql_close) close;
        void operator()(MYSQL* handle) const { close(handle); }
    };

    // Sends the query; throws its error, closing a lost connection first.
    void sendQuery(const std::string& bytes);
    // The library's error for `handle`, or `whenUnknown` when it gives no number or text.
    DatabaseError lastError(MYSQL* handle, std::string_view whenUnknown);

    ConnectionOptions options_;
    ClientLibrary library_;  // declared before the handle: outlives it
    std::unique_ptr<MYSQL, HandleCloser> handle_;
};

}  // namespace parceldb
