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
    std::optional<std::string> groupSuffix;   // --defaults-group-suffix: [client_SUFFIX] … read as well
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
// `~` (from HOME only) or `~login` at the start of an !include path, as the
// client expands it; the shell leaves it alone after `=`.
std::string expandedPath(const std::string& path, const EnvironmentLookup& environment);
// A --defaults-file or --defaults-extra-file path: the client expands only
// `~/`, and only when HOME is set.
std::string namedFilePath(const std::string& path, const EnvironmentLookup& environment);

std::vector<std::string> optionFilesToRead(const OptionFileChoice& choice, const EnvironmentLookup& environment);

// Reads the chosen files and keeps the lines of `groups` (compared without
// regard to case; with a group suffix, from --defaults-group-suffix,
// MARIADB_GROUP_SUFFIX or MYSQL_GROUP_SUFFIX, those groups with it too),
// following !include and !includedir (the directory's *.cnf files in name
// order), as the client does: a standard or included file that is missing is
// skipped; a world-writable one too, with a warning; a malformed included
// file, an include nested too deep and an unreadable included directory are
// left with a warning from there on; an unknown !directive is passed over.
// Throws OptionFileError for a named file that cannot be opened and for a
// malformed line, or an unreadable !includedir, in a file read at the top.
OptionFileContents readOptionFiles(const OptionFileChoice& choice, const std::vector<std::string>& groups,
                                   const EnvironmentLookup& environment = processEnvironment);

}  // namespace parceldb
