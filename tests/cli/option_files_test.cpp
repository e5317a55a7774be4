// Option files as the mariadb client reads them: groups, syntax, includes,
// which files and in what order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "connection/option_files.h"

namespace fs = std::filesystem;
using parceldb::OptionFileChoice;
using parceldb::OptionFileError;

namespace {

// Checks the reader that parses option files inside this process, through readOptionFiles,
// optionFilesToRead and expandedPath. A test writes its files beneath a temporary folder, fills
// the fixture's variables map, which takes the place of the environment, and compares the settings
// flattened to text. A fault in the named file is expected as an OptionFileError, while one in an
// included file is expected as a warning with the reading going on. These groups leave out mysql
// and mysqld, which the first test relies on.
const std::vector<std::string> kGroups{"client", "client-server", "client-mariadb", "parceldb-create"};

// nullopt means that the option was not given, while "" means that it was given empty; the tests
// on file order expect different results for the two.
OptionFileChoice choice(std::optional<std::string> defaultsFile, std::optional<std::string> extraFile = std::nullopt,
                        bool noDefaults = false) {
    OptionFileChoice choice;
    choice.noDefaults = noDefaults;
    choice.defaultsFile = std::move(defaultsFile);
    choice.extraFile = std::move(extraFile);
    return choice;
}

// gtest builds a new fixture for each test, so variables starts empty: HOME counts as unset until
// a test adds it.
class OptionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("parceldb-option-files-" + std::to_string(::getpid()));
        // The path is the same for all tests of one process, so what an interrupted run left
        // behind is removed first.
        fs::remove_all(directory);
        fs::create_directories(directory / "home");
    }
    void TearDown() override { fs::remove_all(directory); }

    // Replaces a file of the same name, which the table tests use to run one case after another.
    // The returned path is absolute and can go straight into an !include line.
    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = directory / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        // Takes write access from others whatever the umask, because the reader leaves a
        // world-writable file out.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path.string();
    }

    parceldb::EnvironmentLookup environment() const {
        // Captures the fixture and not a copy of the map, so the lookup sees later changes to
        // variables and must not outlive the test.
        return [this](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
    }

    // "group:name=value" per setting ("group:name" for a bare name).
    std::vector<std::string> settingsOf(const OptionFileChoice& choice) {
        std::vector<std::string> lines;
        // The loop may walk settings of the returned temporary because it is a data member, which
        // keeps the whole object alive; with a function returning a reference the object would be
        // gone before the first step.
        for (const auto& setting : parceldb::readOptionFiles(choice, kGroups, environment()).settings) {
            lines.push_back(setting.group + ":" + (setting.loose ? "loose " : "") + setting.name +
                            (setting.value ? "=" + *setting.value : ""));
        }
        return lines;
    }
    std::vector<std::string> settingsOf(const std::string& file) { return settingsOf(choice(file)); }
    // Reads the files afresh, so a test that checks settings and warnings through these helpers
    // reads them twice.
    std::vector<std::string> warningsOf(const std::string& file) {
        return parceldb::readOptionFiles(choice(file), kGroups, environment()).warnings;
    }

    fs::path directory;
    std::map<std::string, std::string> variables;
};

TEST_F(OptionFilesTest, OnlyTheClientGroupsAndOurOwnAreKeptInOrder) {
    const std::string file = write("my.cnf",
                                   "[client]\nuser=a\n[mysqld]\nuser=server\n[client-server]\nsocket=/s\n"
                                   "[mysql]\nuser=mysql-only\n[client-mariadb]\nhost=h\n[parceldb-create]\nport=1\n"
                                   "[client]\nuser=again\n");
    // The two [client] sections are not merged: user=a and user=again both stay, each in its place
    // in the file.
    EXPECT_EQ(settingsOf(file), (std::vector<std::string>{"client:user=a", "client-server:socket=/s",
                                                          "client-mariadb:host=h", "parceldb-create:port=1",
                                                          "client:user=again"}));
}

TEST_F(OptionFilesTest, LinesAreReadAsTheClientReadsThem) {
    const struct {
        std::string line;
        std::string expected;
    } cases[] = {
        {"user = alice ", "client:user=alice"},
        {"user=\"a b\" # a comment", "client:user=a b"},
        {"password='x#y'", "client:password=x#y"},
        {"password=x\\sy\\\\z", "client:password=x y\\z"},
        {"password=with#hash", "client:password=with"},
        {"default_character_set=utf8mb4", "client:default-character-set=utf8mb4"},
        {"PassWord", "client:password"},
        {"loose-account-host=%", "client:loose account-host=%"},
        {"password=", "client:password="},
    };
    for (const auto& c : cases) {
        // The header is written as [CLIENT ] on purpose: the group must match despite the capitals
        // and the space before the bracket.
        const std::string file = write("line.cnf", "# comment\n; comment\n\n[CLIENT ]\n" + c.line + "\n");
        EXPECT_EQ(settingsOf(file), std::vector<std::string>{c.expected}) << c.line;
    }
}

TEST_F(OptionFilesTest, IncludesAndIncludedDirectoriesAreFollowed) {
    // Needed for the ~/tilde.cnf include, which is looked up in this map and not in the real
    // environment.
    variables = {{"HOME", (directory / "home").string()}};
    // Written before a.cnf, so that the expected order a, b cannot come from the order of
    // creation. c.txt shows that only the .cnf ending is taken.
    write("conf.d/b.cnf", "[client]\nuser=b\n");
    write("conf.d/a.cnf", "[client]\nuser=a\n");
    write("conf.d/c.txt", "[client]\nuser=not-a-cnf\n");
    write("other.cnf", "[client]\nhost=included\n");
    write("home/tilde.cnf", "[client]\nsocket=/from-home\n");
    // Five directives in one file: a folder, a file, a missing file, a ~/ path after "! include"
    // with a space, and an unknown word. The missing file and !source other.cnf add nothing, so
    // host=included appears once.
    const std::string file = write("main.cnf", "[client]\nuser=first\n!includedir " + (directory / "conf.d").string() +
                                                   "\n!include " + (directory / "other.cnf").string() +
                                                   "\n!include " + (directory / "missing.cnf").string() +
                                                   "\n! include ~/tilde.cnf\n!source other.cnf\n[client]\nport=2\n");
    // Included settings stand where their directive stood: after user=first and before port=2.
    EXPECT_EQ(settingsOf(file), (std::vector<std::string>{"client:user=first", "client:user=a", "client:user=b",
                                                          "client:host=included", "client:socket=/from-home",
                                                          "client:port=2"}));
    // Neither the missing include nor the unknown directive is worth a warning.
    EXPECT_TRUE(warningsOf(file).empty());
}

// As the client: a fault in an included file leaves the rest of that file
// out with a warning, and the reading goes on.
TEST_F(OptionFilesTest, AFaultInAnIncludedFileLeavesThatFileWithAWarning) {
    const std::string path = (directory / "main.cnf").string();
    // INC stands for the included file's path, known only at run time. The number after it is the
    // faulty line in that file, such as 2 for an !include without a path below [client].
    const struct {
        std::string included;
        std::string warning;
    } cases[] = {
        {"[client\nuser=lost\n", "hibás csoportsor: INC:1; a fájl többi része kimarad"},
        {"user=lost\n[client]\nuser=lost\n", "beállítás csoport nélkül: INC:1; a fájl többi része kimarad"},
        {"[client]\n!include\nuser=lost\n", "hibás !include sor: INC:2; a fájl többi része kimarad"},
        {"[client]\n!includedir /nonexistent/parceldb\nuser=lost\n",
         "a(z) /nonexistent/parceldb mappa nem olvasható (INC:2); a fájl többi része kimarad"},
    };
    for (const auto& c : cases) {
        const std::string included = write("inc.cnf", c.included);
        write("main.cnf", "[client]\nuser=main\n!include " + included + "\nport=1\n");
        // port=1 follows the !include without a new header and still belongs to client, so the
        // including file keeps its group whatever the included one did.
        EXPECT_EQ(settingsOf(path), (std::vector<std::string>{"client:user=main", "client:port=1"})) << c.included;
        std::string warning = c.warning;
        // Replaces the first INC alone, which is enough because each warning holds it once; 3 is
        // its length.
        warning.replace(warning.find("INC"), 3, included);
        EXPECT_EQ(warningsOf(path), std::vector<std::string>{warning});
    }
    // A file that includes itself is read down to the client's depth, then left.
    write("main.cnf", "[client]\nuser=self\n!include " + path + "\n");
    const std::vector<std::string> selfSettings = settingsOf(path);
    EXPECT_EQ(selfSettings.size(), 11u) << "the file and ten levels of it";
    EXPECT_EQ(warningsOf(path), std::vector<std::string>{"a(z) !include sor kimarad, mert túl mélyen ágyazódik: " +
                                                         path + ":3"});
}

TEST_F(OptionFilesTest, MalformedFilesAndMissingNamedFilesAreRefused) {
    // These are the faults that an included file survives with a warning, and some more, placed in
    // the file named by the caller. The length limit covers comments too, as the row of 4101 '#'
    // shows, and an !include or !includedir on the last line needs its line end even where the
    // path exists.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"user=x\n", "beállítás csoport nélkül: "},
        {"[client\nuser=x\n", "hibás csoportsor: "},
        {"[client]\n!include\n", "hibás !include sor: "},
        {"[client]\n!includedir /nonexistent/parceldb\n", "a(z) /nonexistent/parceldb mappa nem olvasható"},
        {"[client]\nuser=" + std::string(5000, 'a') + "\n", "túl hosszú sor (legfeljebb 4093 bájt lehet): "},
        {"[client]\n#" + std::string(4100, '#') + "user=x\n", "túl hosszú sor"},
        {"[client]\nuser=a" + std::string(1, '\0') + "b\n", "nullás bájt a sorban: "},
        {"[client]\n!include /etc/hostname", "a fájl utolsó !include sora után nincs sorvége: "},
        {"[client]\n!includedir /etc", "a fájl utolsó !include sora után nincs sorvége: "},
    };
    for (const auto& c : cases) {
        const std::string path = write("bad.cnf", c.text);
        try {
            // The result is dropped; what counts is that the call throws.
            settingsOf(path);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const OptionFileError& error) {
            // Matched as a part of the message, since the file's path depends on the run.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    const std::string missing = (directory / "missing.cnf").string();
    EXPECT_THROW(settingsOf(choice(missing)), OptionFileError);
    // An extra file that is named must exist, just like a defaults file; compare the missing
    // !include above, which is passed over.
    EXPECT_THROW(settingsOf(choice(std::nullopt, missing)), OptionFileError);
    // noDefaults wins over both names, so the missing files are not even looked for.
    EXPECT_TRUE(settingsOf(choice(missing, missing, true)).empty()) << "--no-defaults reads nothing";
}

TEST_F(OptionFilesTest, AWorldWritableFileIsLeftOutWithAWarning) {
    const std::string file = write("open.cnf", "[client]\nuser=anyone\n");
    // Added after write(), which has just set the file to owner access only.
    fs::permissions(file, fs::perms::others_write, fs::perm_options::add);
    // Being named by the caller does not help: the file is left out with a warning, not refused as
    // a missing one is.
    const auto contents = parceldb::readOptionFiles(choice(file), kGroups, environment());
    EXPECT_TRUE(contents.settings.empty());
    // Fatal, because the next line indexes the first warning.
    ASSERT_EQ(contents.warnings.size(), 1u);
    EXPECT_EQ(contents.warnings[0], "a(z) " + file + " beállításfájlt bárki írhatja, ezért kimarad");
}

// Asks just for the list of paths, so none of these files has to exist.
TEST_F(OptionFilesTest, TheFilesAndTheirOrderFollowTheChoice) {
    variables = {{"HOME", "/home/alice"}};
    const auto files = [](std::optional<std::string> defaultsFile, std::optional<std::string> extraFile,
                          bool noDefaults = false) { return choice(defaultsFile, extraFile, noDefaults); };
    // An empty defaults file leads to no files at all, even with an extra file given, while an
    // empty extra file adds nothing to the usual list. Only ~/ is expanded; ~root/ stays as
    // written. MARIADB_HOME takes the place of MYSQL_HOME when both are set, and its my.cnf comes
    // after the /etc files and before the extra and home ones.
    const struct {
        OptionFileChoice choice;
        std::map<std::string, std::string> extraVariables;
        std::vector<std::string> files;
    } cases[] = {
        {{}, {}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/home/alice/.my.cnf"}},
        {files(std::nullopt, "/x.cnf"), {}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/x.cnf", "/home/alice/.my.cnf"}},
        {files(std::nullopt, "~/x.cnf"), {}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/home/alice/x.cnf", "/home/alice/.my.cnf"}},
        {files("~/only.cnf", std::nullopt), {}, {"/home/alice/only.cnf"}},
        {files("~root/only.cnf", std::nullopt), {}, {"~root/only.cnf"}},
        {files("", "/x.cnf"), {}, {}},
        {files(std::nullopt, ""), {}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/home/alice/.my.cnf"}},
        {{}, {{"MYSQL_HOME", "/m"}}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/m/my.cnf", "/home/alice/.my.cnf"}},
        {{}, {{"MYSQL_HOME", "/m"}, {"MARIADB_HOME", "/mdb"}},
         {"/etc/my.cnf", "/etc/mysql/my.cnf", "/mdb/my.cnf", "/home/alice/.my.cnf"}},
        {files("/only.cnf", "/x.cnf"), {}, {"/only.cnf"}},
        {files("/only.cnf", "/x.cnf", true), {}, {}},
    };
    for (const auto& c : cases) {
        auto saved = variables;
        // insert leaves existing keys alone, so a case can add variables but cannot change HOME
        // this way.
        variables.insert(c.extraVariables.begin(), c.extraVariables.end());
        EXPECT_EQ(parceldb::optionFilesToRead(c.choice, environment()), c.files);
        // Without this, MYSQL_HOME from one case would add a file to the lists of the next.
        variables = saved;
    }
}

// Without HOME, or with an empty one, there is no home file and no `~/`,
// whatever the password database says of the account.
TEST_F(OptionFilesTest, WithoutHomeThereIsNoHomeFile) {
    // The first round has no HOME at all, the second an empty one; both must give the same list.
    for (const auto& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
        variables.clear();
        if (home) variables["HOME"] = *home;
        // The extra file stays in the list with its ~/ unexpanded, and no .my.cnf follows it.
        EXPECT_EQ(parceldb::optionFilesToRead(choice(std::nullopt, "~/x.cnf"), environment()),
                  (std::vector<std::string>{"/etc/my.cnf", "/etc/mysql/my.cnf", "~/x.cnf"}));
        EXPECT_EQ(parceldb::expandedPath("~/x.cnf", environment()), "~/x.cnf");
    }
}

TEST_F(OptionFilesTest, TheExtraFileIsReadBeforeTheHomeFile) {
    variables = {{"HOME", (directory / "home").string()}};
    write("home/.my.cnf", "[client]\nuser=home\n");
    const std::string extra = write("extra.cnf", "[client]\nuser=extra\n");
    const auto settings = settingsOf(choice(std::nullopt, extra));
    ASSERT_GE(settings.size(), 2u);
    // Files under /etc on the machine may add settings in front, so only the last two are checked,
    // and the size is asserted before stepping back from the end.
    EXPECT_EQ(*(settings.end() - 2), "client:user=extra");
    EXPECT_EQ(settings.back(), "client:user=home");
}

}  // namespace

// The suffix adds to the plain groups and does not replace them, so client:user=plain is there
// both times.
TEST_F(OptionFilesTest, AGroupSuffixAddsTheSuffixedGroups) {
    const std::string file = write("suffix.cnf", "[client]\nuser=plain\n[client_x]\nuser=suffixed\n[client_y]\nuser=other\n");
    variables = {{"MYSQL_GROUP_SUFFIX", "_x"}};
    EXPECT_EQ(settingsOf(file), (std::vector<std::string>{"client:user=plain", "client_x:user=suffixed"}));
    OptionFileChoice given = choice(file);
    // MYSQL_GROUP_SUFFIX is still _x here, so this also shows that a suffix given in the choice
    // wins over the variable: client_x is no longer read.
    given.groupSuffix = "_y";
    EXPECT_EQ(settingsOf(given), (std::vector<std::string>{"client:user=plain", "client_y:user=other"}));
}
