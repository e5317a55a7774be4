// Option files as the mariadb client reads them: groups, syntax, includes,
// which files and in what order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "connection/option_files.h"
#include "connection/option_precedence.h"

namespace fs = std::filesystem;
using parceldb::OptionFileChoice;
using parceldb::OptionFileError;

namespace {

const std::vector<std::string> kGroups{"client", "client-server", "client-mariadb", "parceldb-create"};

class OptionFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("parceldb-option-files-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory / "home");
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = directory / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path.string();
    }

    parceldb::EnvironmentLookup environment() const {
        return [this](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
    }

    // "group:name=value" per setting ("group:name" for a bare name).
    std::vector<std::string> settingsOf(const OptionFileChoice& choice) {
        std::vector<std::string> lines;
        for (const auto& setting : parceldb::readOptionFiles(choice, kGroups, environment()).settings) {
            lines.push_back(setting.group + ":" + (setting.loose ? "loose " : "") + setting.name +
                            (setting.value ? "=" + *setting.value : ""));
        }
        return lines;
    }
    std::vector<std::string> settingsOf(const std::string& file) { return settingsOf({false, file, std::nullopt}); }

    fs::path directory;
    std::map<std::string, std::string> variables;
};

TEST_F(OptionFilesTest, OnlyTheClientGroupsAndOurOwnAreKeptInOrder) {
    const std::string file = write("my.cnf",
                                   "[client]\nuser=a\n[mysqld]\nuser=server\n[client-server]\nsocket=/s\n"
                                   "[mysql]\nuser=mysql-only\n[client-mariadb]\nhost=h\n[parceldb-create]\nport=1\n"
                                   "[client]\nuser=again\n");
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
        const std::string file = write("line.cnf", "# comment\n; comment\n\n[ CLIENT ]\n" + c.line + "\n");
        EXPECT_EQ(settingsOf(file), std::vector<std::string>{c.expected}) << c.line;
    }
}

TEST_F(OptionFilesTest, IncludesAndIncludedDirectoriesAreFollowed) {
    write("conf.d/b.cnf", "[client]\nuser=b\n");
    write("conf.d/a.cnf", "[client]\nuser=a\n");
    write("conf.d/c.txt", "[client]\nuser=not-a-cnf\n");
    write("other.cnf", "[client]\nhost=included\n");
    const std::string file = write("main.cnf", "[client]\nuser=first\n!includedir " + (directory / "conf.d").string() +
                                                   "\n!include " + (directory / "other.cnf").string() +
                                                   "\n!include " + (directory / "missing.cnf").string() +
                                                   "\n[client]\nport=2\n");
    EXPECT_EQ(settingsOf(file), (std::vector<std::string>{"client:user=first", "client:user=a", "client:user=b",
                                                          "client:host=included", "client:port=2"}));
}

TEST_F(OptionFilesTest, MalformedFilesAndMissingNamedFilesAreRefused) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"user=x\n", "beállítás csoport nélkül: "},
        {"[client\nuser=x\n", "hibás csoportsor: "},
        {"[client]\n!source other.cnf\n", "ismeretlen utasítás"},
        {"[client]\n!include SELF\n", "túl mélyen egymásba ágyazott !include sorok"},
    };
    for (const auto& c : cases) {
        const std::string path = (directory / "bad.cnf").string();
        std::string text = c.text;
        if (const auto at = text.find("SELF"); at != std::string::npos) text.replace(at, 4, path);
        write("bad.cnf", text);
        try {
            settingsOf(path);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const OptionFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    const std::string missing = (directory / "missing.cnf").string();
    EXPECT_THROW(settingsOf(OptionFileChoice{false, missing, std::nullopt}), OptionFileError);
    EXPECT_THROW(settingsOf(OptionFileChoice{false, std::nullopt, missing}), OptionFileError);
    EXPECT_TRUE(settingsOf(OptionFileChoice{true, missing, missing}).empty()) << "--no-defaults reads nothing";
    EXPECT_THROW(parceldb::connectionChoices(parceldb::readOptionFiles(
                     {false, write("port.cnf", "[client]\nport=abc\n"), std::nullopt}, kGroups)
                                                 .settings),
                 OptionFileError);
}

TEST_F(OptionFilesTest, AWorldWritableFileIsLeftOutWithAWarning) {
    const std::string file = write("open.cnf", "[client]\nuser=anyone\n");
    fs::permissions(file, fs::perms::others_write, fs::perm_options::add);
    const auto contents = parceldb::readOptionFiles({false, file, std::nullopt}, kGroups, environment());
    EXPECT_TRUE(contents.settings.empty());
    ASSERT_EQ(contents.warnings.size(), 1u);
    EXPECT_EQ(contents.warnings[0], "a(z) " + file + " beállításfájlt bárki írhatja, ezért kimarad");
}

TEST_F(OptionFilesTest, TheFilesAndTheirOrderFollowTheChoice) {
    variables = {{"HOME", "/home/alice"}};
    const struct {
        OptionFileChoice choice;
        std::map<std::string, std::string> extraVariables;
        std::vector<std::string> files;
    } cases[] = {
        {{}, {}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/home/alice/.my.cnf"}},
        {{false, std::nullopt, "/x.cnf"}, {}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/x.cnf", "/home/alice/.my.cnf"}},
        {{}, {{"MYSQL_HOME", "/m"}}, {"/etc/my.cnf", "/etc/mysql/my.cnf", "/m/my.cnf", "/home/alice/.my.cnf"}},
        {{}, {{"MYSQL_HOME", "/m"}, {"MARIADB_HOME", "/mdb"}},
         {"/etc/my.cnf", "/etc/mysql/my.cnf", "/mdb/my.cnf", "/home/alice/.my.cnf"}},
        {{false, "/only.cnf", "/x.cnf"}, {}, {"/only.cnf"}},
        {{true, "/only.cnf", "/x.cnf"}, {}, {}},
    };
    for (const auto& c : cases) {
        auto saved = variables;
        variables.insert(c.extraVariables.begin(), c.extraVariables.end());
        EXPECT_EQ(parceldb::optionFilesToRead(c.choice, environment()), c.files);
        variables = saved;
    }
}

TEST_F(OptionFilesTest, TheExtraFileIsReadBeforeTheHomeFile) {
    variables = {{"HOME", (directory / "home").string()}};
    write("home/.my.cnf", "[client]\nuser=home\n");
    const std::string extra = write("extra.cnf", "[client]\nuser=extra\n");
    const auto settings = settingsOf(OptionFileChoice{false, std::nullopt, extra});
    ASSERT_GE(settings.size(), 2u);
    EXPECT_EQ(*(settings.end() - 2), "client:user=extra");
    EXPECT_EQ(settings.back(), "client:user=home");
}

}  // namespace
