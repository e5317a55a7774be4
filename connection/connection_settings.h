#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parceldb {

// Where and as whom the connection logs in. Resolved once from the command
// line, MYSQL_UNIX_PORT and the option files; every field left empty keeps
// the client library's own default.
struct ConnectionOptions {
    std::string host;        // empty: the local server, through its socket
    unsigned int port = 3306;
    std::string socket;      // empty: MYSQL_UNIX_PORT, or the library's default socket
    std::string user;        // empty: the local login's name
    std::string password;    // empty: no password
};

// The connection's fixed settings. Several are kept only as a record of how
// the connection behaves: nothing is sent for them.
struct ConnectionSettings {
    std::string_view protocol;
    bool autoCommit;            // the server's default, left in force
    bool readOnly;
    std::string_view transactionIsolation;  // empty: the server's default
    bool loginPrompt;
    bool busyCursor;
    // Seconds. A server that stops answering ends in an error, never in a
    // frozen program. The read bound is twice the longest wait a statement
    // of the run may legitimately spend on the server (half a minute for
    // another run's lock), so the server's own error always comes first.
    unsigned int connectTimeout;
    unsigned int readTimeout;
    unsigned int writeTimeout;
    unsigned long clientFlags;  // no start database, no multi-statements
    // Declared through the client library before connecting; no statement is sent.
    std::string_view characterSet;
};

inline constexpr ConnectionSettings kConnectionSettings{
    .protocol = "mysql-4.1",
    .autoCommit = true,
    .readOnly = true,
    .transactionIsolation = "",
    .loginPrompt = false,
    .busyCursor = false,
    .connectTimeout = 10,
    .readTimeout = 60,
    .writeTimeout = 60,
    .clientFlags = 0,
    .characterSet = "cp1250",
};

}  // namespace parceldb
