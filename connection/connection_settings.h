#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parceldb {

// The client library's MYSQL_OPT_PROTOCOL values, as `--protocol` names them.
enum class Transport : unsigned int { Default = 0, Tcp = 1, Socket = 2, Pipe = 3 };

// TLS as the `mariadb` client asks the library for it: attempted unless
// --skip-ssl, with the server's certificate checked only when asked.
struct TlsOptions {
    bool use = true;
    std::optional<std::string> key, certificate, authority, authorityPath, cipher, revocationList,
        revocationPath, version;
    bool verifyServerCertificate = false;

    bool operator==(const TlsOptions&) const = default;
};

// Where, how and as whom the connection logs in, as the `mariadb` client
// hands these to the library. Nothing, or port 0, leaves the library's own
// choice: the local server, MYSQL_TCP_PORT or 3306, MYSQL_UNIX_PORT or the
// default socket, the local login's name, MYSQL_PWD.
struct ConnectionOptions {
    std::optional<std::string> host;
    unsigned int port = 0;
    std::optional<std::string> socket;
    std::optional<std::string> user;      // UTF-8; sent in the connection's character set
    std::optional<std::string> password;  // sent byte for byte, as typed
    Transport transport = Transport::Default;
    TlsOptions tls;
};

// The connection's fixed settings.
struct ConnectionSettings {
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
    // The longest packet the client library takes from the server: a row of
    // the backup holds a value whole, so the protocol's own limit.
    unsigned long maxPacketBytes;
};

inline constexpr ConnectionSettings kConnectionSettings{
    .connectTimeout = 10,
    .readTimeout = 60,
    .writeTimeout = 60,
    .clientFlags = 0,
    .characterSet = "cp1250",
    .maxPacketBytes = 1UL << 30,
};

// The read bound as this process keeps it: the program's own, unless the
// test suite shortened it (connection/test_bounds.h).
unsigned int readTimeoutSeconds();

}  // namespace parceldb
