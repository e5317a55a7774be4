#pragma once

#include <optional>
#include <string>
#include <vector>

#include "connection/option_reader.h"
#include "connection/option_setting.h"

namespace parceldb::cli {

// The command line, read as the `mariadb` client reads it: first the
// option-file choices, which count only before every other option, then
// the options themselves through getopt_long (unique abbreviations of long
// names, -p[x], --password[=x], short options run together, --).
struct ScannedArguments {
    OptionFileChoice files;
    std::vector<GivenOption> options;  // in the order given, by the option table's rows
    std::optional<std::string> error;  // one line, Hungarian
};

// Reads argv[0..argc). Every password value is overwritten in argv itself,
// as the `mariadb` client does, so that the process listing shows "x" instead.
ScannedArguments scanArguments(int argc, char** argv);

}  // namespace parceldb::cli
