#include "connection/option_precedence.h"

#include <charconv>
#include <utility>

#include "connection/option_names.h"

namespace parceldb {
namespace {

constexpr std::pair<std::string_view, Transport> kProtocols[] = {
    {"tcp", Transport::Tcp}, {"socket", Transport::Socket}, {"pipe", Transport::Pipe}};

constexpr std::string_view kTrue[] = {"1", "on", "true", "yes"};
constexpr std::string_view kFalse[] = {"0", "off", "false", "no"};

bool yesOrNo(std::string_view name, const std::optional<std::string>& value) {
    if (!value) return true;
    const std::string normal = normalOptionName(*value);
    for (std::string_view word : kTrue) {
        if (normal == word) return true;
    }
    for (std::string_view word : kFalse) {
        if (normal == word) return false;
    }
    throw OptionValueError("a(z) " + std::string(name) + " értéke csak 1, 0, ON vagy OFF lehet: " + *value);
}

// Any unique beginning of a protocol's name, in any case, as the client takes it.
Transport transportNamed(const std::string& value) {
    const std::string normal = normalOptionName(value);
    std::optional<Transport> found;
    for (const auto& [name, transport] : kProtocols) {
        if (!normal.empty() && name.starts_with(normal)) {
            if (found) found.reset();
            else found = transport;
            if (name == normal) return transport;
        }
    }
    if (!found) throw OptionValueError("ismeretlen protokoll: " + value + " (lehet: TCP, SOCKET, PIPE)");
    return *found;
}

std::optional<std::string>* tlsText(TlsOptions& tls, std::string_view name) {
    if (name == "ssl-key") return &tls.key;
    if (name == "ssl-cert") return &tls.certificate;
    if (name == "ssl-ca") return &tls.authority;
    if (name == "ssl-capath") return &tls.authorityPath;
    if (name == "ssl-cipher") return &tls.cipher;
    if (name == "ssl-crl") return &tls.revocationList;
    if (name == "ssl-crlpath") return &tls.revocationPath;
    if (name == "tls-version") return &tls.version;
    return nullptr;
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

bool applyConnectionOption(ResolvedConnection& resolved, std::string_view name,
                           const std::optional<std::string>& value, OptionSource source) {
    ConnectionOptions& options = resolved.options;
    const bool onCommandLine = source == OptionSource::CommandLine;
    // A yes/no option may be written skip-NAME, disable-NAME or enable-NAME.
    for (const auto& [prefix, setting] : {std::pair{"skip-", false}, {"disable-", false}, {"enable-", true}}) {
        const std::string_view negatable = name.substr(0, std::string_view(prefix).size());
        if (negatable == prefix && (name.substr(negatable.size()) == "ssl" ||
                                    name.substr(negatable.size()) == "ssl-verify-server-cert")) {
            return applyConnectionOption(resolved, name.substr(negatable.size()),
                                         std::string(setting ? "1" : "0"), source);
        }
    }
    const std::string text = value.value_or("");
    if (name == "host") {
        options.host = text;
    } else if (name == "port") {
        const std::optional<unsigned int> port = portNumber(text);
        if (!port) throw OptionValueError("érvénytelen portszám: " + text);
        options.port = *port;
        if (onCommandLine) options.transport = Transport::Tcp;
    } else if (name == "socket") {
        options.socket = text;
        if (onCommandLine) options.transport = Transport::Socket;
    } else if (name == "protocol") {
        options.transport = transportNamed(text);
    } else if (name == "user") {
        options.user = text;
    } else if (name == "password") {
        options.password = value;
        resolved.askForPassword = !value;
    } else if (name == "ssl") {
        options.tls.use = yesOrNo(name, value);
    } else if (name == "ssl-verify-server-cert") {
        options.tls.verifyServerCertificate = yesOrNo(name, value);
    } else if (std::optional<std::string>* tls = tlsText(options.tls, name)) {
        *tls = text;
        // Naming a key, a certificate or an authority asks for TLS, as --ssl does.
        if (name != "tls-version") options.tls.use = true;
    } else {
        return false;
    }
    return true;
}

void applyEnvironment(ResolvedConnection& resolved, const EnvironmentLookup& environment) {
    if (resolved.options.host) return;
    if (std::optional<std::string> host = environment("MYSQL_HOST")) resolved.options.host = std::move(*host);
}

}  // namespace parceldb
