#pragma once

#include <string_view>

namespace parceldb {

// The connection's fixed settings. Several are kept only as a record of how
// the connection behaves: nothing is sent for them.
struct ConnectionSettings {
    std::string_view protocol;
    std::string_view host;      // empty: the client library's local default (MYSQL_UNIX_PORT)
    unsigned int port;
    std::string_view user;      // empty: the client library's default for the local login
    std::string_view password;
    std::string_view database;  // must exist on the server
    std::string_view catalog;
    bool autoCommit;            // the server's default, left in force
    bool readOnly;
    std::string_view transactionIsolation;  // empty: the server's default
    bool loginPrompt;
    bool busyCursor;
    unsigned int connectTimeout;
    unsigned long clientFlags;  // 8: connect with a database, no multi-statements
    // Declared through the client library before connecting; no statement is sent.
    std::string_view characterSet;
};

inline constexpr ConnectionSettings kConnectionSettings{
    .protocol = "mysql-4.1",
    .host = "",
    .port = 3306,
    .user = "",
    .password = "",
    .database = "test",
    .catalog = "test",
    .autoCommit = true,
    .readOnly = true,
    .transactionIsolation = "",
    .loginPrompt = false,
    .busyCursor = false,
    .connectTimeout = 0,
    .clientFlags = 8,
    .characterSet = "cp1250",
};

}  // namespace parceldb
