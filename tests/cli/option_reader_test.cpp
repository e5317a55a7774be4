// The glue around the client's own option-file reader, my_print_defaults:
// the arguments it is given, the groups, its output read back, its
// environment, and the refusals when it is missing or fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "connection/option_reader.h"

namespace fs = std::filesystem;
using parceldb::OptionFileChoice;
using parceldb::OptionLine;
using parceldb::OptionReaderError;

namespace {

// Tests the calls that run an external option reader and turn its output into OptionLine values.
// Some tests feed argument building and output parsing directly, others run the installed reader
// on files in a temporary folder, and the failure tests put shell scripts in its place. Since the
// reader is a child process, variables are changed in the real environment and restored in
// TearDown. The groups are given as two sets, and results come back in the same order: index 0 for
// the client's groups, index 1 for parceldb-create.
const std::vector<std::vector<std::string_view>> kSets{
    std::vector<std::string_view>(std::begin(parceldb::kClientGroups), std::end(parceldb::kClientGroups)),
    {"parceldb-create"}};

// "name=value" per option ("name" for a bare one, "loose name…" for a loose one).
std::vector<std::string> described(const std::vector<OptionLine>& lines) {
    std::vector<std::string> result;
    for (const OptionLine& line : lines) {
        // The name is shown as the parser left it, so a test can see that its case and underscores
        // are unchanged.
        result.push_back((line.loose ? "loose " : "") + line.name + (line.value ? "=" + *line.value : ""));
    }
    return result;
}

OptionFileChoice fileChoice(const std::string& file) {
    OptionFileChoice choice;
    choice.defaultsFile = file;
    return choice;
}

// Changes to the environment should go through setVariable, because TearDown restores just what
// was recorded there.
class OptionReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("parceldb-option-reader-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory / "home");
    }
    void TearDown() override {
        for (const auto& [name, value] : savedVariables) {
            // nullopt marks a variable that did not exist before the test, so it is removed again
            // and not left empty.
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        fs::remove_all(directory);
    }

    std::string write(const std::string& name, const std::string& text, fs::perms permissions = fs::perms::owner_read |
                                                                                               fs::perms::owner_write) {
        const fs::path path = directory / name;
        fs::create_directories(path.parent_path());
        // Closed by the end of the statement. That matters for the fake readers, as Linux refuses
        // to execute a file that is still open for writing.
        std::ofstream(path, std::ios::binary) << text;
        fs::permissions(path, permissions);
        return path.string();
    }

    // A stand-in for the reader that runs `script`.
    std::string fakeReader(const std::string& name, const std::string& script) {
        // The script needs the execute bit, hence owner access in full in place of write()'s
        // default of read and write.
        return write(name, "#!/bin/sh\n" + script + "\n", fs::perms::owner_all);
    }

    // The reader inherits the process's environment, as the client would have it.
    void setVariable(const std::string& name, const std::optional<std::string>& value) {
        // Only the first change of a name is recorded. A test that sets MARIADB_HOME and later
        // unsets it would otherwise save its own value as the original.
        if (!savedVariables.count(name)) {
            const char* old = std::getenv(name.c_str());
            savedVariables[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

    std::vector<std::vector<std::string>> groupsOf(const OptionFileChoice& choice) {
        // Runs the default reader and drops the warnings; the test about warnings calls
        // readOptionGroups itself for that reason.
        const parceldb::OptionGroups groups = parceldb::readOptionGroups(choice, kSets);
        return {described(groups.options[0]), described(groups.options[1])};
    }

    fs::path directory;
    std::map<std::string, std::optional<std::string>> savedVariables;
};

TEST_F(OptionReaderTest, TheReaderGetsTheFileChoicesFirstThenTheGroups) {
    const std::vector<std::string_view> groups{"client", "parceldb-create"};
    // The choices are filled by position: no defaults, defaults file, extra file, group suffix.
    // With the first one true, the other three are left out of the arguments. An empty string is
    // still passed on, as "--defaults-file=", while nullopt gives no argument. The ~/ goes through
    // as it is, for the reader to expand.
    const struct {
        OptionFileChoice choice;
        std::vector<std::string> arguments;
    } cases[] = {
        {{}, {"client", "parceldb-create"}},
        {{true, "/f.cnf", "/x.cnf", "_s"}, {"--no-defaults", "client", "parceldb-create"}},
        {{false, "~/f.cnf", std::nullopt, std::nullopt}, {"--defaults-file=~/f.cnf", "client", "parceldb-create"}},
        {{false, "", "", ""},
         {"--defaults-file=", "--defaults-extra-file=", "--defaults-group-suffix=", "client", "parceldb-create"}},
        {{false, std::nullopt, "/x.cnf", "_s"},
         {"--defaults-extra-file=/x.cnf", "--defaults-group-suffix=_s", "client", "parceldb-create"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parceldb::optionReaderArguments(c.choice, groups), c.arguments);
}

TEST_F(OptionReaderTest, TheOutputIsReadOneOptionALine) {
    // The name ends at the first '=', so "--password=a=b#c" has the value "a=b#c", and spaces and
    // # in a value are kept because the reader has already dealt with quotes and comments. The
    // loose prefix is recognised in either case and with '-' or '_' after it, which is why
    // "loosely" remains an ordinary name. A carriage return does not end a line.
    const struct {
        std::string output;
        std::vector<std::string> options;
    } cases[] = {
        {"", {}},
        {"--user=alice\n--password\n--password=\n", {"user=alice", "password", "password="}},
        {"--password=a=b#c\n--host= h \n", {"password=a=b#c", "host= h "}},
        {"--loose-foo=1\n--LOOSE_user=u\n--loosely=x\n", {"loose foo=1", "loose user=u", "loosely=x"}},
        {"--pass word=Secret\n--USER=a\n--So_ck=/s\n", {"pass word=Secret", "USER=a", "So_ck=/s"}},
        {"--host=h\rx\n", {"host=h\rx"}},
    };
    for (const auto& c : cases) EXPECT_EQ(described(parceldb::parsedOptionLines(c.output)), c.options) << c.output;
}

// A value with a line break in it reaches the output as two lines; where the
// second is no option, that is seen and refused, and the value is not shown.
TEST_F(OptionReaderTest, AnOutputThatCannotCarryAValueIsRefused) {
    // Three outputs that break the form: a line without the leading "--", an empty line, and a
    // last line without its line end.
    for (const std::string output : {"--password=Se\ncret77\n", "--password=Secret77\n\n", "--user=a\n--user=b"}) {
        try {
            parceldb::parsedOptionLines(output);
            ADD_FAILURE() << "accepted: " << output;
        } catch (const OptionReaderError& error) {
            // Looks for "cret77" and not the whole value, because the first output splits it after
            // "Se"; the shorter text finds the whole value and its second half alike.
            EXPECT_EQ(std::string(error.what()).find("cret77"), std::string::npos) << error.what();
        }
    }
    // The file holds a backslash and an n, which the reader itself turns into a line break, so
    // this takes the first case through a real run.
    const std::string file = write("f.cnf", "[client]\nuser=u\npassword=Se\\ncret77\n");
    EXPECT_THROW(groupsOf(fileChoice(file)), OptionReaderError);
}

// The client's groups apart from the program's own, each with the suffix, in
// the order the files hold them; no other group.
TEST_F(OptionReaderTest, TheClientsGroupsAndOursAreReadApart) {
    const std::string file = write("f.cnf",
                                   "[parceldb-create]\nuser=ours\n[client]\nuser=client\n[mysqld]\nuser=server\n"
                                   "[mysql]\nuser=mysql\n[mariadb-client]\nuser=mariadb-client\n"
                                   "[client-server]\nsocket=/s\n[client-mariadb]\nhost=h\n[mariadb]\nuser=mariadb\n"
                                   "[client_x]\nuser=suffixed\n[parceldb-create_x]\nuser=ours-suffixed\n"
                                   "[mariadb-client_y]\nuser=other-suffix\n");
    // The two sets are separated although their groups are mixed in the file, and within a set the
    // file's order holds. [mysqld] and [mariadb] appear in neither, and the suffixed groups stay
    // out while no suffix is given.
    EXPECT_EQ(groupsOf(fileChoice(file)),
              (std::vector<std::vector<std::string>>{{"user=client", "user=mysql", "user=mariadb-client", "socket=/s",
                                                      "host=h"},
                                                     {"user=ours"}}));
    OptionFileChoice suffixed = fileChoice(file);
    suffixed.groupSuffix = "_x";
    // The suffix applies to both sets: [client_x] joins the first and [parceldb-create_x] the
    // second, after the plain groups because they stand later in the file.
    EXPECT_EQ(groupsOf(suffixed), (std::vector<std::vector<std::string>>{
                                      {"user=client", "user=mysql", "user=mariadb-client", "socket=/s", "host=h",
                                       "user=suffixed"},
                                      {"user=ours", "user=ours-suffixed"}}));
    setVariable("MYSQL_GROUP_SUFFIX", "_y");
    // This choice has no suffix of its own, so the variable decides. [mariadb-client_y] is the
    // last group in the file, which puts its option at the back.
    EXPECT_EQ(groupsOf(fileChoice(file))[0].back(), "user=other-suffix");
}

// HOME, MYSQL_HOME and MARIADB_HOME reach the reader, which reads the files
// the client reads from them.
TEST_F(OptionReaderTest, TheReaderReadsTheFilesOfTheEnvironment) {
    write("home/.my.cnf", "[client]\nuser=home\n");
    write("home/cfg/.my.cnf", "[client]\nuser=tilde-server-home\n");
    write("server-home/my.cnf", "[client]\nuser=server-home\n");
    const std::string extra = write("extra.cnf", "[client]\nuser=extra\n");
    setVariable("HOME", (directory / "home").string());
    // Cleared in case the machine running the test has it set.
    setVariable("MYSQL_HOME", std::nullopt);
    setVariable("MARIADB_HOME", (directory / "server-home").string());
    OptionFileChoice withExtra;
    withExtra.extraFile = extra;
    const std::vector<std::string> read = groupsOf(withExtra)[0];
    // Files under /etc may put options in front, so only the last three are compared; the
    // assertion keeps end() - 3 within the vector.
    ASSERT_GE(read.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(read.end() - 3, read.end()),
              (std::vector<std::string>{"user=server-home", "user=extra", "user=home"}));
    // From here the server folder comes from MYSQL_HOME, with a ~/ that the reader resolves
    // through the HOME set above.
    setVariable("MARIADB_HOME", std::nullopt);
    setVariable("MYSQL_HOME", "~/cfg");
    EXPECT_EQ(groupsOf(fileChoice("~/cfg/.my.cnf"))[0], std::vector<std::string>{"user=tilde-server-home"});
    // With no file named, the folder ~/cfg is searched as well. What is found there is .my.cnf
    // with its dot, unlike the plain my.cnf read from server-home above.
    const std::vector<std::string> tilde = groupsOf({})[0];
    ASSERT_GE(tilde.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(tilde.end() - 2, tilde.end()),
              (std::vector<std::string>{"user=tilde-server-home", "user=home"}));
}

TEST_F(OptionReaderTest, WithoutDefaultsNothingIsRun) {
    OptionFileChoice none;
    none.noDefaults = true;
    // The program does not exist, so a run would throw; returning normally shows that none was
    // started. There is still one empty list for each set, so callers can index the result as
    // usual.
    const parceldb::OptionGroups groups = parceldb::readOptionGroups(none, kSets, "/nonexistent/my_print_defaults");
    EXPECT_EQ(groups.options, (std::vector<std::vector<OptionLine>>{{}, {}}));
}

TEST_F(OptionReaderTest, AMissingOrFailingReaderIsRefusedWithItsReason) {
    const OptionFileChoice choice;
    // FAKE stands for the script's path, known only at run time. The failing reader prints an
    // option before it exits with 2, and the call must throw all the same. Its two error lines are
    // joined with "; " into one message. The last script kills itself, which must be reported as
    // signal 9 and not as an exit code.
    const struct {
        std::string program;
        std::string message;
    } cases[] = {
        {"/nonexistent/my_print_defaults",
         "a beállításfájlokat a mariadb kliens saját olvasója, a(z) /nonexistent/my_print_defaults olvassa, de az "
         "nincs meg: telepítse a(z) mariadb-client-core csomagot, vagy adja meg elsőként a --no-defaults kapcsolót"},
        {fakeReader("failing-reader", "echo '--user=half'; echo 'Could not open required defaults file: /x.cnf' >&2; "
                    "echo 'Fatal error in defaults handling. Program aborted' >&2; exit 2"),
         "a beállításfájlok olvasója (FAKE) 2 kóddal, hibával kilépett: Could not open required defaults file: "
         "/x.cnf; Fatal error in defaults handling. Program aborted"},
        {fakeReader("killed-reader", "kill -9 $$"), "a beállításfájlok olvasója (FAKE) a(z) 9. jelzésre leállt"},
    };
    for (const auto& c : cases) {
        std::string message = c.message;
        // The first message names its program outright and has no FAKE, so the search may find
        // nothing.
        if (const auto at = message.find("FAKE"); at != std::string::npos) message.replace(at, 4, c.program);
        try {
            parceldb::readOptionGroups(choice, kSets, c.program);
            ADD_FAILURE() << "accepted: " << c.program;
        } catch (const OptionReaderError& error) {
            // Compared in full, as this is the text the user gets to see.
            EXPECT_EQ(error.what(), message);
        }
    }
    const std::string missing = (directory / "missing.cnf").string();
    try {
        // The same failure with the installed reader: its own words must reach the message. Only a
        // part is compared, because the rest depends on the installation.
        groupsOf(fileChoice(missing));
        ADD_FAILURE() << "a missing --defaults-file was accepted";
    } catch (const OptionReaderError& error) {
        EXPECT_NE(std::string(error.what()).find("Could not open required defaults file: " + missing),
                  std::string::npos)
            << error.what();
    }
}

TEST_F(OptionReaderTest, TheReadersWarningsAreKept) {
    const std::string open = write("open.cnf", "[client]\nuser=anyone\n");
    // Done after write(), which leaves the file to its owner alone. The open file is the included
    // one, so the main file still gives its option.
    fs::permissions(open, fs::perms::others_write, fs::perm_options::add);
    const std::string file = write("f.cnf", "[client]\nuser=main\n!include " + open + "\n");
    const parceldb::OptionGroups groups = parceldb::readOptionGroups(fileChoice(file), kSets);
    EXPECT_EQ(described(groups.options[0]), std::vector<std::string>{"user=main"});
    // The reader succeeds here, so what it writes as a warning must be kept on a good run too, not
    // just when it fails.
    EXPECT_EQ(groups.warnings, std::vector<std::string>{"Warning: World-writable config file '" + open +
                                                        "' is ignored"});
}

}  // namespace
