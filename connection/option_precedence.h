#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/connection_settings.h"
#include "connection/option_files.h"

namespace parceldb {

// A password given as text, or one to be asked for before connecting
// (`-p` or `password` with no value).
struct GivenPassword {
    std::optional<std::string> text;
};

// What one source says of the connection; an empty field says nothing.
struct ConnectionChoices {
    std::optional<std::string> host;
    std::optional<unsigned int> port;
    std::optional<std::string> socket;
    std::optional<std::string> user;
    std::optional<GivenPassword> password;
};

struct ResolvedConnection {
    ConnectionOptions options;
    bool askForPassword = false;  // options.password is still to be filled in
};

// The one precedence rule: the command line, then a MYSQL_UNIX_PORT that is
// set (for the socket only), then the option files, then the defaults (empty
// host and user, port 3306, the client library's own socket).
ResolvedConnection resolveConnection(const ConnectionChoices& commandLine, const EnvironmentLookup& environment,
                                     const ConnectionChoices& optionFiles);

// What option-file lines say of the connection (host, port, socket, user,
// password; the last of each wins); other names are left alone. Throws
// OptionFileError for a port that is not a port number.
ConnectionChoices connectionChoices(const std::vector<OptionSetting>& settings);

// A decimal port number, 0 to 65535; nothing for any other text.
std::optional<unsigned int> portNumber(std::string_view text);

}  // namespace parceldb
