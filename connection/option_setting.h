#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "connection/connection_settings.h"
#include "connection/option_table.h"

namespace parceldb {

struct ResolvedConnection {
    ConnectionOptions options;
    bool askForPassword = false;  // options.password is still to be filled in
};

// An option the program cannot take: a name of an option file that no one
// knows or that begins several, a value the option cannot take (a port that
// is no port number, an unknown protocol, a yes/no option given something
// else). The message is Hungarian.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option as a source gives it.
struct GivenOption {
    const OptionSpec* spec;
    std::optional<std::string> value;  // nothing: the name alone (-p, --ssl)
    std::string_view negation = {};    // `skip-`, `disable-` or `enable-`, written before the name in an option file
};

// Sets what one option of the connection says, as the `mariadb` client
// does. The client reads the option files first and the command line after
// them, a later setting winning; but only on the command line do -P and -S
// choose the transport as well.
void applyConnectionOption(ResolvedConnection& resolved, const GivenOption& given, bool onCommandLine);

// A decimal port number, 0 to 65535; nothing for any other text.
std::optional<unsigned int> portNumber(std::string_view text);

}  // namespace parceldb
