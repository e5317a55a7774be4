// What the program takes from the option files beside what the `mariadb`
// client takes, as `mariadb --print-defaults` lists it: on the same files,
// choices and environment, the same options of the client's groups in the
// same order, or both refuse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "connection/captured_run.h"
#include "connection/option_reader.h"

namespace fs = std::filesystem;
using parceldb::OptionFileChoice;

namespace {

// Writes a case's files into a temporary folder, sets its variables in the process environment,
// and then asks two readers for the options: the mariadb binary, run as a child with
// --print-defaults, and readOptionGroups, called from this process. Both answers are reduced to an
// Outcome with one text form, so that they can be compared as strings. The order matters: the
// fixture first clears the variables and moves HOME, then the test writes the files and sets the
// case's variables, and only then do the two sides run. {DIR} in a case stands for the folder,
// which is known only at run time.
constexpr const char* kClient = "/usr/bin/mariadb";
// What stands before this text in the client's output is ignored. The match takes in the leading
// space and the line end, so the option list starts right after it.
constexpr std::string_view kListHeading = " would have been started with the following arguments:\n";
// The variables either side reads; each case starts with them unset.
const char* const kVariables[] = {"MYSQL_HOME", "MARIADB_HOME", "MYSQL_GROUP_SUFFIX", "MARIADB_GROUP_SUFFIX"};

// When refused is true, options holds the error text instead, so it must not be compared between
// the two sides.
struct Outcome {
    bool refused = false;
    std::string options;  // "--name=value " per option, as the client lists them
};

std::vector<std::string> choiceArguments(const OptionFileChoice& choice) {
    // No groups are passed, since the client picks its own; what comes back is just the
    // --defaults-… and --no-defaults arguments, which go ahead of --print-defaults.
    return parceldb::optionReaderArguments(choice, {});
}

Outcome client(const OptionFileChoice& choice) {
    std::vector<std::string> arguments = choiceArguments(choice);
    arguments.emplace_back("--print-defaults");
    const parceldb::CapturedRun run = parceldb::runCaptured({{kClient, arguments}}).front();
    const std::size_t heading = run.output.find(kListHeading);
    // An exit status of 0 without the heading also counts as a refusal, as there is then no list
    // to read.
    if (!run.exited || run.exitStatus != 0 || heading == std::string::npos) return {true, run.errors};
    std::string options = run.output.substr(heading + kListHeading.size());
    // The list ends in a space and then a line end; program() ends in the space alone, so one line
    // end is dropped to make the two equal.
    if (options.ends_with('\n')) options.pop_back();
    return {false, options};
}

Outcome program(const OptionFileChoice& choice) {
    // The client's groups go in as a single set, so options.front() below holds all of their
    // options in the order read.
    const std::vector<std::string_view> groups(std::begin(parceldb::kClientGroups), std::end(parceldb::kClientGroups));
    try {
        Outcome outcome;
        const parceldb::OptionGroups read = parceldb::readOptionGroups(choice, {groups});
        for (const parceldb::OptionLine& line : read.options.front()) {
            // Rebuilds the client's spelling: a name user with the value a gives "--user=a ", an
            // empty value gives "--user= ", and no value gives "--user ". The reader strips the
            // loose prefix into a flag, so it is put back here.
            outcome.options += "--" + std::string(line.loose ? "loose-" : "") + line.name +
                               (line.value ? "=" + *line.value : "") + " ";
        }
        return outcome;
    } catch (const parceldb::OptionReaderError& error) {
        // Only the reader's own error counts as a refusal; another exception leaves the function
        // and fails the test.
        return {true, error.what()};
    }
}

// The cases fill this by position, so a new field belongs at the end, with a default.
struct OracleCase {
    std::string label;
    std::map<std::string, std::string> files;  // path under the case's folder ("home/…" is HOME) → text
    OptionFileChoice choice;                   // {DIR} in a path is the case's folder
    std::map<std::string, std::string> variables = {};
    bool programRefuses = false;  // a value with a line break: the program refuses, the client reads it
};

// 200 bytes stays below the 255 that Linux file systems commonly allow for one name, so the long
// paths are built from several parts. After {DIR}, kLongPath has 1+200+1+200+1+120+4 = 527 bytes,
// which is over 509 even before the folder's own length is added.
const std::string kLong(200, 'l');
// A path of more than 509 bytes, wherever the case's folder is.
const std::string kLongPath = "{DIR}/" + kLong + "/" + kLong + "/" + std::string(120, 'f') + ".cnf";

std::vector<OracleCase> oracleCases() {
    const auto file = [](std::string path) {
        OptionFileChoice choice;
        choice.defaultsFile = std::move(path);
        return choice;
    };
    OptionFileChoice suffixed = file("{DIR}/f.cnf");
    suffixed.groupSuffix = "X";
    OptionFileChoice longExtra;
    longExtra.extraFile = kLongPath;
    // Kept as a string of its own so that text after it cannot run into the escape: written in one
    // literal, \xa0a0 would be read as one longer hex number.
    const std::string nbsp = "\xa0";
    // Two of the cases depend on exact bytes. The cut line is 4094 '#' followed by user=cut: a
    // reader that cuts earlier still sees a comment, one that cuts later loses the start of the
    // name, so the result shows where the cut falls. The NUL byte is added as a std::string of
    // length 1, because a plain literal would end there.
    return {
        {"plain", {{"f.cnf", "[client]\nuser=alice\nhost = h \n"}}, file("{DIR}/f.cnf")},
        {"every group the client reads, in file order",
         {{"f.cnf", "[client-mariadb]\nuser=e\n[mysqld]\nuser=no\n[client]\nuser=c\n[mysql]\nuser=m\n"
                    "[mariadb-client]\nuser=mc\n[client-server]\nuser=cs\n[parceldb-create]\nuser=no\n"}},
         file("{DIR}/f.cnf")},
        {"[mariadb-client] and [mariadb-clientX] with --defaults-group-suffix=X",
         {{"f.cnf", "[mariadb-client]\nsocket=/s\n[mariadb-clientX]\nuser=x\n[clientX]\nhost=hx\n"}}, suffixed},
        {"[mariadb-client_y] with MARIADB_GROUP_SUFFIX", {{"f.cnf", "[mariadb-client_y]\nuser=y\n"}},
         file("{DIR}/f.cnf"), {{"MARIADB_GROUP_SUFFIX", "_y"}}},
        {"quotes, escapes and comments",
         {{"f.cnf", "[client]\npassword=\"a b\"\nuser='c#d'\nhost=x\\sy # c\nsocket=a\\\\b\\t\n"}}, file("{DIR}/f.cnf")},
        {"a file named just .cnf under !includedir",
         {{"f.cnf", "[client]\nuser=main\n!includedir {DIR}/conf.d\n"}, {"conf.d/.cnf", "[client]\nuser=dot\n"},
          {"conf.d/a.cnf", "[client]\nhost=a\n"}},
         file("{DIR}/f.cnf")},
        {"!include of a path of 509 bytes or more",
         {{"f.cnf", "[client]\nuser=main\n!include " + kLongPath + "\n"}, {kLongPath, "[client]\nuser=long\n"}},
         file("{DIR}/f.cnf")},
        {"!includedir of a path of 509 bytes or more",
         {{"f.cnf", "[client]\nuser=main\n!includedir {DIR}/" + kLong + "/" + kLong + "/" + std::string(110, 'd') + "\n"},
          {kLong + "/" + kLong + "/" + std::string(110, 'd') + "/a.cnf", "[client]\nuser=long\n"}},
         file("{DIR}/f.cnf")},
        {"--defaults-file of 509 bytes or more", {{kLongPath, "[client]\nuser=long\n"}}, file(kLongPath)},
        {"--defaults-extra-file of 509 bytes or more", {{kLongPath, "[client]\nuser=long\n"}}, longExtra},
        {"MYSQL_HOME='~/cfg'", {{"home/cfg/.my.cnf", "[client]\nuser=tilde\n"}, {"home/cfg/my.cnf", "[client]\nuser=my\n"}},
         {}, {{"MYSQL_HOME", "~/cfg"}}},
        {"MARIADB_HOME set but empty", {{"server-home/my.cnf", "[client]\nuser=mysql-home\n"}}, {},
         {{"MARIADB_HOME", ""}, {"MYSQL_HOME", "{DIR}/server-home"}}},
        {"byte 0xA0 at either end of a name, a value, a group and a path",
         {{"f.cnf", "[client" + nbsp + "]\n" + nbsp + "user" + nbsp + "=" + nbsp + "a0" + nbsp + "\n!include " +
                        nbsp + "{DIR}/g.cnf" + nbsp + "\n"},
          {"g.cnf", "[" + nbsp + "client]\nhost=g\n"}},
         file("{DIR}/f.cnf")},
        {"! include as the last line without its line end",
         {{"f.cnf", "[client]\nuser=main\n! include {DIR}/g.cnf"}, {"g.cnf", "[client]\nuser=included\n"}},
         file("{DIR}/f.cnf")},
        {"!<TAB>includedir", {{"f.cnf", "[client]\nuser=main\n!\tincludedir {DIR}/conf.d\n"}, {"conf.d/a.cnf", "[client]\nuser=a\n"}},
         file("{DIR}/f.cnf")},
        {"a line cut at the client's line length",
         {{"f.cnf", "[client]\nuser=main\n#" + std::string(4093, '#') + "user=cut\n"}}, file("{DIR}/f.cnf")},
        {"a NUL byte", {{"f.cnf", "[client]\nuser=a" + std::string(1, '\0') + "b\nhost=h\n"}}, file("{DIR}/f.cnf")},
        {"a malformed included file", {{"f.cnf", "[client]\nuser=main\n!include {DIR}/g.cnf\nhost=h\n"}, {"g.cnf", "[client\n"}},
         file("{DIR}/f.cnf")},
        {"a malformed named file", {{"f.cnf", "user=x\n[client]\n"}}, file("{DIR}/f.cnf")},
        {"a missing --defaults-file", {}, file("{DIR}/missing.cnf")},
        {"a line break in a value", {{"f.cnf", "[client]\npassword=a\\nb\n"}}, file("{DIR}/f.cnf"), {}, true},
    };
}

class OptionFileOracleTest : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override {
        // A missing client fails the case instead of skipping it, and a fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(fs::exists(kClient)) << "the mariadb client is the oracle";
        // The process id keeps test processes running side by side apart; cases within one process
        // share the path, so it is emptied before use.
        directory = fs::temp_directory_path() / ("parceldb-option-oracle-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory / "home");
        for (const char* name : {"HOME", "MYSQL_HOME", "MARIADB_HOME", "MYSQL_GROUP_SUFFIX", "MARIADB_GROUP_SUFFIX"}) {
            const char* value = std::getenv(name);
            // nullopt records a variable that was unset, which TearDown must tell apart from one
            // set to an empty string.
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        // With these unset and HOME moved, the settings of whoever runs the test stay out of the
        // result. Files under /etc can still be read where a case names no --defaults-file, but by
        // both sides alike.
        for (const char* name : kVariables) ::unsetenv(name);
        ::setenv("HOME", (directory / "home").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        fs::remove_all(directory);
    }

    std::string expanded(std::string text) const {
        // Replaces until no {DIR} is left; this ends because the folder's path does not contain
        // that text. The 5 is the length of {DIR}.
        for (std::size_t at; (at = text.find("{DIR}")) != std::string::npos;) text.replace(at, 5, directory.string());
        return text;
    }
    // Keeps "not given" apart from "given but empty", which the option reader treats as different
    // choices.
    std::optional<std::string> expanded(const std::optional<std::string>& text) const {
        return text ? std::optional(expanded(*text)) : std::nullopt;
    }

    fs::path directory;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_P(OptionFileOracleTest, TheProgramTakesWhatTheClientTakes) {
    const OracleCase& c = GetParam();
    for (const auto& [name, text] : c.files) {
        // A key starting with {DIR}/ is expanded, which lets kLongPath serve both as a file's key
        // and as an option's value; other keys are taken relative to the folder.
        const fs::path path = name.starts_with("{DIR}/") ? fs::path(expanded(name)) : directory / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement. Binary mode keeps the bytes as the case gives them.
        std::ofstream(path, std::ios::binary) << expanded(text);
        // Set whatever the umask is, since a file that others may write is ignored by the readers.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
    // An empty value sets the variable to empty and does not unset it; the MARIADB_HOME case
    // depends on that.
    for (const auto& [name, value] : c.variables) ::setenv(name.c_str(), expanded(value).c_str(), 1);
    OptionFileChoice choice = c.choice;
    // The parameter is const, so the paths are expanded in a copy. A leading ~/ is left for the
    // readers to resolve.
    choice.defaultsFile = expanded(choice.defaultsFile);
    choice.extraFile = expanded(choice.extraFile);

    const Outcome expected = client(choice);
    const Outcome actual = program(choice);
    std::printf("[oracle] %s | client: %s | program: %s\n", c.label.c_str(),
                expected.refused ? "refuses" : expected.options.c_str(), actual.refused ? "refuses" : actual.options.c_str());
    if (c.programRefuses) {
        // Pins a known difference from both ends: should the client start to refuse the value as
        // well, this fails and the flag can go.
        EXPECT_FALSE(expected.refused) << "no longer a difference";
        EXPECT_TRUE(actual.refused) << actual.options;
        return;
    }
    // Only the fact of refusing is compared, as the two sides word their errors differently.
    EXPECT_EQ(actual.refused, expected.refused) << "client: " << expected.options << "\nprogram: " << actual.options;
    if (!expected.refused) {
        // If the program alone refused, this prints its error text beside the client's options.
        EXPECT_EQ(actual.options, expected.options);
    }
}

// Named by index because gtest allows only letters, digits and underscores in a name, and the
// labels hold more. A case inserted in the middle renumbers those after it; the printed label
// tells which one ran.
INSTANTIATE_TEST_SUITE_P(Cases, OptionFileOracleTest, ::testing::ValuesIn(oracleCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
