#pragma once

#include <span>
#include <string>
#include <string_view>

namespace parceldb {

// Every long option of the `mariadb` client (10.11): the client's table, not
// this program's. A name in the shared option-file groups, and on the command
// line, is looked up among these too, so that an abbreviation is taken, or
// refused as ambiguous, exactly as the client takes it.
inline constexpr std::string_view kClientOptionNames[] = {
    "abort-source-on-error", "auto-rehash", "no-auto-rehash", "auto-vertical-output", "batch", "binary-as-hex",
    "binary-mode", "character-sets-dir", "column-names", "skip-column-names", "column-type-info", "comments",
    "compress", "connect-expired-password", "connect-timeout", "database", "debug", "debug-check", "debug-info",
    "default-auth", "default-character-set", "delimiter", "enable-cleartext-plugin", "execute", "force", "help",
    "host", "html", "ignore-spaces", "init-command", "line-numbers", "skip-line-numbers", "local-infile",
    "max-allowed-packet", "max-join-size", "named-commands", "net-buffer-length", "no-beep", "one-database",
    "pager", "password", "plugin-dir", "port", "print-query-on-error", "progress-reports", "prompt", "protocol",
    "quick", "quick-max-column-width", "raw", "reconnect", "safe-updates", "i-am-a-dummy", "sandbox",
    "secure-auth", "select-limit", "server-arg", "show-warnings", "sigint-ignore", "silent", "socket", "ssl",
    "ssl-ca", "ssl-capath", "ssl-cert", "ssl-cipher", "ssl-key", "ssl-crl", "ssl-crlpath", "tls-version",
    "ssl-verify-server-cert", "table", "tee", "unbuffered", "user", "verbose", "version", "vertical", "wait", "xml",
};

enum class NameMatchKind { Exact, Abbreviation, Unknown, Ambiguous };

struct NameMatch {
    NameMatchKind kind;
    std::string name;  // the full name for Exact and Abbreviation; the candidates, ", "-joined, for Ambiguous
};

// `name` as the client's option parser reads it: the full name, or the one
// name it begins (a unique prefix). `_` counts as `-`.
NameMatch matchOptionName(std::string_view name, std::span<const std::string_view> names);

// `_` written as `-`, in lower case: how names are compared.
std::string normalOptionName(std::string_view name);

// A word as a message may show it. One that begins like a secret option's
// name (`password`, any beginning of it, `pass_word`, `account-password` down
// to `account-p`, in any case, with or without dashes and `loose-`),
// wherever it comes from, shows that beginning and, after it, at most the
// separator it wrote (`=`, `:`, a blank) and `***`: `password: Secret` is
// shown `password:***`.
std::string shownOptionWord(std::string_view word);

}  // namespace parceldb
