#include "connection/option_precedence.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "connection/option_names.h"

namespace parceldb {
namespace {

constexpr std::pair<std::string_view, Transport> kProtocols[] = {
    {"tcp", Transport::Tcp}, {"socket", Transport::Socket}, {"pipe", Transport::Pipe}};

// The client's words for yes and no. It takes any other word for no, with a
// warning only; here that is refused, as no one writes `yes` meaning no.
constexpr std::string_view kTrue[] = {"1", "on", "true"};
constexpr std::string_view kFalse[] = {"0", "off", "false"};
// The options that need a value: the client stops at a bare name.
constexpr std::string_view kNeedingValue[] = {"host", "port", "socket", "user", "protocol", "ssl-ca", "ssl-capath",
                                              "ssl-cert", "ssl-key", "ssl-cipher", "ssl-crl", "ssl-crlpath",
                                              "tls-version"};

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
    // As the client reads a number: nothing is 0 (the default port), a `+` may lead.
    if (text.empty()) return 0u;
    if (text.front() == '+') text.remove_prefix(1);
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
    // Before an option that is no yes/no one, skip- and disable- give it the
    // client's "0": an empty password (none asked for), port 0 (the
    // default), a socket named "0". Anything else so written is refused
    // rather than guessed.
    for (const std::string_view prefix : {"skip-", "disable-"}) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view target = name.substr(prefix.size());
        if (value) throw OptionValueError("a(z) " + std::string(name) + " nem kaphat értéket");
        if (target == "password") return applyConnectionOption(resolved, target, std::string(), source);
        if (target == "port" || target == "socket") {
            return applyConnectionOption(resolved, target, std::string("0"), source);
        }
        throw OptionValueError("a(z) " + std::string(name) + " alakot a program nem fogadja el: adjon értéket a(z) " +
                               std::string(target) + " beállításnak");
    }
    if (name.starts_with("enable-")) {
        throw OptionValueError("a(z) " + std::string(name) + " alakot a program nem fogadja el: adjon értéket a(z) " +
                               std::string(name.substr(7)) + " beállításnak");
    }
    if (!value && std::find(std::begin(kNeedingValue), std::end(kNeedingValue), name) != std::end(kNeedingValue)) {
        throw OptionValueError("a(z) " + std::string(name) + " értéket kíván");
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
        // As in the client, a socket does not undo PIPE: that stays, and is refused.
        if (onCommandLine && options.transport != Transport::Pipe) options.transport = Transport::Socket;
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
