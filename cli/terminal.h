#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace parceldb::cli {

// Asks for a secret on the controlling terminal without echoing it, as
// getpass() does; without a terminal, reads one line from standard input.
// Nothing when not even an empty line could be read.
std::optional<std::string> readSecret(std::string_view prompt);

bool standardInputIsTerminal();

// Asks on standard error and reads the answer from standard input: true for
// "i" or "igen" (either case), false for anything else and for no answer.
bool confirmed(std::string_view question);

}  // namespace parceldb::cli
