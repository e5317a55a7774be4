#pragma once

#include <optional>
#include <span>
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

// The client's own reader of option files: it reads exactly the files the
// client reads, as the client reads them, and prints a group's options.
inline constexpr std::string_view kOptionReaderProgram = "/usr/bin/my_print_defaults";
inline constexpr std::string_view kOptionReaderPackage = "mariadb-client-core";

// The groups the `mariadb` client reads (with the suffix of
// --defaults-group-suffix, MARIADB_GROUP_SUFFIX or MYSQL_GROUP_SUFFIX as
// well, which the reader adds itself).
inline constexpr std::string_view kClientGroups[] = {"mysql", "mariadb-client", "client", "client-server",
                                                     "client-mariadb"};

// One option as the reader prints it, `--name=value` or `--name`.
struct OptionLine {
    std::string name;  // as written in the file, without a `loose-` prefix
    bool loose = false;  // written `loose-name`: a program that does not know it passes over it
    std::optional<std::string> value;  // nothing for a bare name

    bool operator==(const OptionLine&) const = default;
};

// The reader is missing, ends with an error, or prints what cannot be read
// unambiguously. The message is Hungarian and holds no option's value.
class OptionReaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reader's command line: the file choices first, as the client takes
// them, then the groups.
std::vector<std::string> optionReaderArguments(const OptionFileChoice& choice, std::span<const std::string_view> groups);

// The reader's output, one option a line. A line that is no option can only
// be the rest of a value that holds a line break: refused.
std::vector<OptionLine> parsedOptionLines(std::string_view output);

struct OptionGroups {
    std::vector<std::vector<OptionLine>> options;  // per group set, in the order the files hold them
    std::vector<std::string> warnings;             // what the reader wrote to standard error
};

// Runs the reader once per group set (all at once), with this process's
// environment. With --no-defaults no file is read and nothing is run.
OptionGroups readOptionGroups(const OptionFileChoice& choice,
                              const std::vector<std::vector<std::string_view>>& groupSets,
                              std::string_view program = kOptionReaderProgram);

}  // namespace parceldb
