#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "connection/environment.h"
#include "connection/option_reader.h"
#include "connection/option_setting.h"
#include "connection/option_table.h"

namespace parceldb {

// What one of the program's own options said; of several, the last one.
struct ProgramSetting {
    std::optional<std::string> value;  // nothing: the name alone
    // The option-file groups it came from, as a message names them; empty: the command line.
    std::string_view group;
};

// Every option of every source, taken in turn.
struct ResolvedOptions {
    ResolvedConnection connection;
    std::map<OptionId, ProgramSetting> program;  // the options that choose a mode or set the program's own settings
    std::vector<std::string> warnings;           // what the option files' reader warned of
};

// The one precedence rule, the `mariadb` client's: the option files (the
// groups every client reads, then the program's own, so that its lines win;
// in each, a later line wins), then the command line, then the environment
// for what no option gave (MYSQL_HOST; MYSQL_TCP_PORT, MYSQL_UNIX_PORT and
// MYSQL_PWD are the client library's own business: it reads them when the
// options leave the value open). The files are read through the client's
// own reader with this process's environment; `environment` serves what the
// program itself reads. Throws OptionReaderError or OptionError.
ResolvedOptions resolveOptions(const OptionFileChoice& files, std::span<const GivenOption> commandLine,
                               const EnvironmentLookup& environment);

}  // namespace parceldb
