#include "connection/option_setting.h"

#include <charconv>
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

bool yesOrNo(std::string_view name, const std::optional<std::string>& value) {
    if (!value) return true;
    const std::string normal = normalOptionName(*value);
    for (std::string_view word : kTrue) {
        if (normal == word) return true;
    }
    for (std::string_view word : kFalse) {
        if (normal == word) return false;
    }
    throw OptionError("a(z) " + std::string(name) + " értéke csak 1, 0, ON vagy OFF lehet: " + *value);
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
    if (!found) throw OptionError("ismeretlen protokoll: " + value + " (lehet: TCP, SOCKET, PIPE)");
    return *found;
}

std::optional<std::string>* tlsText(TlsOptions& tls, OptionId id) {
    switch (id) {
    case OptionId::SslKey: return &tls.key;
    case OptionId::SslCert: return &tls.certificate;
    case OptionId::SslCa: return &tls.authority;
    case OptionId::SslCapath: return &tls.authorityPath;
    case OptionId::SslCipher: return &tls.cipher;
    case OptionId::SslCrl: return &tls.revocationList;
    case OptionId::SslCrlpath: return &tls.revocationPath;
    case OptionId::TlsVersion: return &tls.version;
    default: return nullptr;
    }
}

// skip-NAME, disable-NAME, enable-NAME. A yes/no option is so turned off or
// on. Before any other option, skip- and disable- give it the client's "0":
// an empty password (none asked for), port 0 (the default), a socket named
// "0". Anything else so written is refused rather than guessed.
void applyNegated(ResolvedConnection& resolved, const GivenOption& given, bool onCommandLine) {
    const OptionSpec& spec = *given.spec;
    const bool enables = given.negation == "enable-";
    if (spec.value == OptionValue::Switch) {
        return applyConnectionOption(resolved, {&spec, enables ? "1" : "0"}, onCommandLine);
    }
    const std::string written = std::string(given.negation) + std::string(spec.longName);
    if (!enables) {
        if (given.value) throw OptionError("a(z) " + written + " nem kaphat értéket");
        if (spec.id == OptionId::Password) return applyConnectionOption(resolved, {&spec, ""}, onCommandLine);
        if (spec.id == OptionId::Port || spec.id == OptionId::Socket) {
            return applyConnectionOption(resolved, {&spec, "0"}, onCommandLine);
        }
    }
    throw OptionError("a(z) " + written + " alakot a program nem fogadja el: adjon értéket a(z) " +
                      std::string(spec.longName) + " beállításnak");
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

void applyConnectionOption(ResolvedConnection& resolved, const GivenOption& given, bool onCommandLine) {
    const OptionSpec& spec = *given.spec;
    if (spec.id == OptionId::SkipSsl) {
        return applyConnectionOption(resolved, {&optionSpec(OptionId::Ssl), "0"}, onCommandLine);
    }
    if (!given.negation.empty()) return applyNegated(resolved, given, onCommandLine);
    const std::string name(spec.longName);
    if (!given.value && spec.value == OptionValue::Required) throw OptionError("a(z) " + name + " értéket kíván");
    ConnectionOptions& options = resolved.options;
    const std::string text = given.value.value_or("");
    switch (spec.id) {
    case OptionId::Host: options.host = text; break;
    case OptionId::Port: {
        const std::optional<unsigned int> port = portNumber(text);
        if (!port) throw OptionError("érvénytelen portszám: " + text);
        options.port = *port;
        if (onCommandLine) options.transport = Transport::Tcp;
        break;
    }
    case OptionId::Socket:
        options.socket = text;
        // As in the client, a socket does not undo PIPE: that stays, and is refused.
        if (onCommandLine && options.transport != Transport::Pipe) options.transport = Transport::Socket;
        break;
    case OptionId::Protocol: options.transport = transportNamed(text); break;
    case OptionId::User: options.user = text; break;
    case OptionId::Password:
        options.password = given.value;
        resolved.askForPassword = !given.value;
        break;
    case OptionId::Ssl: options.tls.use = yesOrNo(name, given.value); break;
    case OptionId::SslVerifyServerCert: options.tls.verifyServerCertificate = yesOrNo(name, given.value); break;
    default:
        if (std::optional<std::string>* tls = tlsText(options.tls, spec.id)) {
            *tls = text;
            // Naming a key, a certificate or an authority asks for TLS, as --ssl does.
            if (spec.id != OptionId::TlsVersion) options.tls.use = true;
        }
    }
}

}  // namespace parceldb
