#include "connection/option_precedence.h"

#include <charconv>

namespace parceldb {
namespace {

template <class T>
const std::optional<T>& first(const std::optional<T>& preferred, const std::optional<T>& fallback) {
    return preferred ? preferred : fallback;
}

}  // namespace

std::optional<unsigned int> portNumber(std::string_view text) {
    unsigned int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || port > 65535) {
        return std::nullopt;
    }
    return port;
}

ConnectionChoices connectionChoices(const std::vector<OptionSetting>& settings) {
    ConnectionChoices choices;
    for (const OptionSetting& setting : settings) {
        const std::string value = setting.value.value_or("");
        if (setting.name == "host") choices.host = value;
        else if (setting.name == "socket") choices.socket = value;
        else if (setting.name == "user") choices.user = value;
        else if (setting.name == "password") choices.password = GivenPassword{setting.value};
        else if (setting.name == "port") {
            choices.port = portNumber(value);
            if (!choices.port) throw OptionFileError("érvénytelen portszám (" + setting.origin + "): " + value);
        }
    }
    return choices;
}

ResolvedConnection resolveConnection(const ConnectionChoices& commandLine, const EnvironmentLookup& environment,
                                     const ConnectionChoices& optionFiles) {
    ResolvedConnection resolved;
    ConnectionOptions& options = resolved.options;
    options.host = first(commandLine.host, optionFiles.host).value_or("");
    options.port = first(commandLine.port, optionFiles.port).value_or(options.port);
    options.user = first(commandLine.user, optionFiles.user).value_or("");
    // Debian's own /etc/mysql/my.cnf names the system server's socket; a
    // MYSQL_UNIX_PORT set for this run must still reach its own server.
    std::optional<std::string> unixPort = environment("MYSQL_UNIX_PORT");
    if (unixPort && unixPort->empty()) unixPort.reset();
    options.socket = first(commandLine.socket, first(unixPort, optionFiles.socket)).value_or("");
    if (const std::optional<GivenPassword>& password = first(commandLine.password, optionFiles.password)) {
        resolved.askForPassword = !password->text;
        options.password = password->text.value_or("");
    }
    return resolved;
}

}  // namespace parceldb
