#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace parceldb {

// Which option files are read, as the `mariadb` client chooses them.
struct OptionFileChoice {
    bool noDefaults = false;                  // --no-defaults: none at all
    std::optional<std::string> defaultsFile;  // --defaults-file: only this one
    std::optional<std::string> extraFile;     // --defaults-extra-file: after the global ones
};

// An environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
// The process's own environment.
std::optional<std::string> processEnvironment(std::string_view name);

// One `name = value` line of a group that was asked for. The name is in
// lower case, with `_` written as `-` and without a `loose-` prefix; a line
// with a bare name has no value.
struct OptionSetting {
    std::string group;  // in lower case
    std::string name;
    bool loose = false;  // written `loose-name`: a program that does not know it passes over it
    std::optional<std::string> value;
    std::string origin;  // "file:line", for messages
};

struct OptionFileContents {
    std::vector<OptionSetting> settings;  // in reading order: a later one wins
    std::vector<std::string> warnings;    // files left out, and why
};

// A file the user named that cannot be read, or a line the reader cannot take.
class OptionFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The files read, in order: /etc/my.cnf, /etc/mysql/my.cnf,
// $MARIADB_HOME/my.cnf (or $MYSQL_HOME/my.cnf), the extra file, ~/.my.cnf.
std::vector<std::string> optionFilesToRead(const OptionFileChoice& choice, const EnvironmentLookup& environment);

// Reads the chosen files and keeps the lines of `groups` (compared without
// regard to case), following !include and !includedir (the directory's
// *.cnf files in name order). A standard file that is missing or unreadable is
// skipped; so is a world-writable one, with a warning. Throws OptionFileError
// for a named file that cannot be opened and for a malformed line.
OptionFileContents readOptionFiles(const OptionFileChoice& choice, const std::vector<std::string>& groups,
                                   const EnvironmentLookup& environment = processEnvironment);

}  // namespace parceldb
