#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "connection/connection_settings.h"
#include "connection/environment.h"

namespace parceldb {

struct ResolvedConnection {
    ConnectionOptions options;
    bool askForPassword = false;  // options.password is still to be filled in
};

// Where an option was given. The client reads the option files first and
// the command line after them, a later setting winning; but only on the
// command line do -P and -S choose the transport as well.
enum class OptionSource { OptionFile, CommandLine };

// A value the option cannot take (a port that is no port number, an
// unknown protocol, a yes/no option given something else). The message is Hungarian.
class OptionValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sets what one option says of the connection, as the `mariadb` client
// does. `name` is a full name of kConnectionOptionNames, or `skip-ssl`,
// `enable-…` or `disable-…` of a yes/no one; nothing as the value is the
// name alone. False when the name is none of the connection's.
bool applyConnectionOption(ResolvedConnection& resolved, std::string_view name,
                           const std::optional<std::string>& value, OptionSource source);

// Once every option is in: MYSQL_HOST names the host when no option did.
// MYSQL_TCP_PORT, MYSQL_UNIX_PORT and MYSQL_PWD are the client library's
// own business: it reads them when the options leave the value open.
void applyEnvironment(ResolvedConnection& resolved, const EnvironmentLookup& environment);

// A decimal port number, 0 to 65535; nothing for any other text.
std::optional<unsigned int> portNumber(std::string_view text);

}  // namespace parceldb
