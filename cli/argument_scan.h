#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/option_reader.h"

namespace parceldb::cli {

// One option as the command line gives it, under its full long name.
struct GivenOption {
    std::string_view name;
    std::optional<std::string> value;  // nothing: the option stood alone (-p, --ssl)
};

// The command line, read as the `mariadb` client reads it: first the
// option-file choices, which count only before every other option, then
// the options themselves through getopt_long (unique abbreviations of long
// names, -p[x], --password[=x], short options run together, --).
struct ScannedArguments {
    OptionFileChoice files;
    std::vector<GivenOption> options;  // in the order given
    std::optional<std::string> error;  // one line, Hungarian
};

// Reads argv[0..argc). Every password value is overwritten in argv itself,
// as the `mariadb` client does, so that the process listing shows "x" instead.
ScannedArguments scanArguments(int argc, char** argv);

}  // namespace parceldb::cli
