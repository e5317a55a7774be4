// Where the backup goes, as the command line, the option files and the
// environment choose it, and --check beside the other modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cli/invocation.h"

namespace {

namespace fs = std::filesystem;
using parceldb::cli::Mode;

// One row of the table below. The rows fill it by position, so the order of the fields must match
// theirs.
struct Case {
    // Ends up in both the test's name and the option file's name, so it must be unique and hold
    // only letters, digits or underscores, as GoogleTest demands.
    std::string name;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string optionFile;  // under [parceldb-create]; read through --defaults-file
    // The backup folder ("CWD" the working folder), with " (export)" when it
    // was given, so that a kept copy is exported there; "none", or "usage" /
    // "check" for the mode.
    std::string expected;
};

// Runs one case through readInvocation and boils the result down to the one string that expected
// is compared with.
std::string outcome(const Case& given) {
    // A file of the case's own: ctest runs the cases at once.
    const fs::path file = fs::path(PARCELDB_BACKUP_TEST_DIR) / ("options-" + given.name + ".cnf");
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before readInvocation opens the file.
    std::ofstream(file) << "[parceldb-create]\n" << given.optionFile << "\n";
    std::vector<std::string> arguments{"parceldb-create", "--defaults-file=" + file.string()};
    arguments.insert(arguments.end(), given.arguments.begin(), given.arguments.end());
    // These pointers lead into the strings of arguments, which must not grow or be reassigned from
    // here on.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Stands in for the process environment: a variable the case doesn't list reads as unset,
    // whatever the machine running the test has.
    const auto environment = [&given](std::string_view name) -> std::optional<std::string> {
        const auto found = given.environment.find(std::string(name));
        if (found == given.environment.end()) return std::nullopt;
        return found->second;
    };
    // The count comes from arguments, not argv, so the closing null pointer is left out of it.
    const parceldb::cli::Invocation invocation =
        parceldb::cli::readInvocation(static_cast<int>(arguments.size()), argv.data(), environment);
    // The mode is looked at before the folder, so a usage error or a check is reported as such
    // whatever folder was read.
    if (invocation.mode == Mode::UsageError) return "usage";
    if (invocation.mode == Mode::Check) return "check";
    if (!invocation.backup.folder) return "none";
    return *invocation.backup.folder + (invocation.backup.exportKeptCopy ? " (export)" : "");
}

class BackupOptionTest : public ::testing::TestWithParam<Case> {};

TEST_P(BackupOptionTest, ChoosesTheFolder) {
    std::string expected = GetParam().expected;
    // Filled in at run time, as the working folder depends on where the test is started: in /w,
    // "CWD/m (export)" becomes "/w/m (export)".
    if (expected.starts_with("CWD")) expected.replace(0, 3, fs::current_path().string());
    EXPECT_EQ(outcome(GetParam()), expected);
}

// Several rows set rival sources to pin down which wins: CommandLine has /f in the file and /b as
// argument and expects /b, while NoBackup expects none despite the file's /f. A folder found
// through XDG_DATA_HOME or HOME alone carries no " (export)".
INSTANTIATE_TEST_SUITE_P(
    Choices, BackupOptionTest,
    ::testing::Values(
        Case{"DataHome", {"--batch"}, {{"XDG_DATA_HOME", "/d"}, {"HOME", "/h"}}, "", "/d/parceldb-create/backups"},
        Case{"RelativeDataHomeIsIgnored", {"--batch"}, {{"XDG_DATA_HOME", "d"}, {"HOME", "/h"}}, "",
             "/h/.local/share/parceldb-create/backups"},
        Case{"Home", {"--batch"}, {{"HOME", "/h"}}, "", "/h/.local/share/parceldb-create/backups"},
        Case{"CommandLine", {"--batch", "--backup-dir=/b"}, {{"HOME", "/h"}}, "backup-dir = /f", "/b (export)"},
        Case{"OptionFile", {"--batch"}, {{"HOME", "/h"}}, "backup-dir = /f", "/f (export)"},
        Case{"HomeOnTheCommandLine", {"--batch", "--backup-dir=~/mentesek"}, {{"HOME", "/h"}}, "", "/h/mentesek (export)"},
        Case{"HomeInTheOptionFile", {"--batch"}, {{"HOME", "/h"}}, "backup-dir = ~/mentesek", "/h/mentesek (export)"},
        Case{"HomeAlone", {"--batch"}, {{"HOME", "/h"}}, "backup-dir = ~", "/h (export)"},
        Case{"TildeInsideIsAName", {"--batch", "--backup-dir=/b/~/x/"}, {{"HOME", "/h"}}, "", "/b/~/x (export)"},
        Case{"Relative", {"--batch", "--backup-dir=mentesek/"}, {{"HOME", "/h"}}, "", "CWD/mentesek (export)"},
        Case{"RelativeInTheOptionFile", {"--batch"}, {{"HOME", "/h"}}, "backup-dir = ./m", "CWD/m (export)"},
        Case{"NoBackup", {"--batch", "--no-backup"}, {{"HOME", "/h"}}, "backup-dir = /f", "none"},
        Case{"EmptyFolder", {"--batch", "--backup-dir="}, {{"HOME", "/h"}}, "", "usage"},
        Case{"Check", {"--check"}, {{"HOME", "/h"}}, "", "check"},
        Case{"CheckWithBatch", {"--check", "--batch"}, {{"HOME", "/h"}}, "", "usage"},
        Case{"CheckWithScript", {"--check", "--print-sql"}, {{"HOME", "/h"}}, "", "usage"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
