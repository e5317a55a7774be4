// The option-file reader beside the client's own, my_print_defaults: on the
// same files and groups, the same options in the same order, or a refusal
// with a message naming the file and line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <random>
#include <map>

#include "connection/option_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kOracle = "/usr/bin/my_print_defaults";
const std::vector<std::string> kGroups{"client", "client-server", "parceldb-create"};

struct Outcome {
    bool refused = false;
    std::string printed;  // "--name=value\n" per option; the refusal's message when refused
};

// The names as the client compares them: `_` is `-`, case does not count.
std::string normalNames(const std::string& printed) {
    std::string normal;
    bool inName = false;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const char c = printed[i];
        if ((i == 0 || printed[i - 1] == '\n') && printed.compare(i, 2, "--") == 0) inName = true;
        if (c == '=' || c == '\n') inName = false;
        normal += inName && c == '_' ? '-' : inName ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return normal;
}

// Straight from a spawned my_print_defaults, without a shell between: the
// generated cases run it thousands of times.
Outcome oracle(const std::string& file) {
    std::vector<std::string> words{kOracle, "--defaults-file=" + file};
    words.insert(words.end(), kGroups.begin(), kGroups.end());
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, kOracle, &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    Outcome outcome;
    char buffer[4096];
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        outcome.printed.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    if (spawned != 0) throw std::runtime_error("posix_spawn: " + std::string(kOracle));
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.refused = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    outcome.printed = normalNames(outcome.printed);
    return outcome;
}

Outcome ours(const std::string& file) {
    parceldb::OptionFileChoice choice;
    choice.defaultsFile = file;
    Outcome outcome;
    try {
        for (const parceldb::OptionSetting& setting : parceldb::readOptionFiles(choice, kGroups).settings) {
            outcome.printed += "--" + std::string(setting.loose ? "loose-" : "") + setting.name +
                               (setting.value ? "=" + *setting.value : "") + "\n";
        }
    } catch (const parceldb::OptionFileError& error) {
        outcome.refused = true;
        outcome.printed = error.what();
    }
    return outcome;
}

class OptionFileOracleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kOracle)) << "my_print_defaults (mariadb-client-core) is needed";
        directory = fs::temp_directory_path() / ("parceldb-option-oracle-" + std::to_string(::getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string write(const std::string& name, const std::string& text) {
        const fs::path path = directory / name;
        std::ofstream(path, std::ios::binary) << text;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path.string();
    }

    // Agreement (both read the same, or both refuse), or a refusal of the
    // program's own that names the file and the line. The program's own
    // refusals are counted and their messages kept for the report.
    void compare(const std::string& file, const std::string& label) {
        const Outcome expected = oracle(file);
        const Outcome actual = ours(file);
        ++compared;
        if (actual.refused) {
            EXPECT_NE(actual.printed.find(directory.string()), std::string::npos)
                << label << ": the refusal names no file: " << actual.printed;
            if (expected.refused) {
                ++agreed;
                return;
            }
            ++refused;
            ++refusals[actual.printed.substr(0, actual.printed.find(':'))];
            return;
        }
        EXPECT_FALSE(expected.refused) << label << ": the client refuses, the program read:\n" << actual.printed;
        EXPECT_EQ(actual.printed, expected.printed) << label;
        if (!expected.refused && actual.printed == expected.printed) ++agreed;
    }

    fs::path directory;
    int compared = 0;
    int agreed = 0;
    int refused = 0;
    std::map<std::string, int> refusals;
};

TEST_F(OptionFileOracleTest, HandWrittenCasesReadAsTheClientReadsThem) {
    const std::string included = write("included.cnf", "[client]\nuser=included\n");
    const fs::path folder = directory / "conf.d";
    fs::create_directories(folder);
    std::ofstream(folder / "b.cnf") << "[client]\nport=2\n";
    std::ofstream(folder / "a.cnf") << "[client]\nport=1\n";
    std::ofstream(folder / "c.txt") << "[client]\nport=3\n";
    for (const char* name : {"a.cnf", "b.cnf", "c.txt"}) fs::permissions(folder / name, fs::perms::owner_read);
    const struct {
        const char* label;
        std::string text;
        bool refusal;  // the program refuses on purpose
    } cases[] = {
        {"plain", "[client]\nuser=alice\nhost = h \n", false},
        {"groups", "[mysqld]\nuser=no\n[client-server]\nsocket=/s\n[parceldb-create]\nport=4\n[CLIENT]\nuser=b\n", false},
        {"blank before a group's name", "[ client ]\nuser=not-client\n[client ]\nuser=client\n", false},
        {"text after a group", "[client] trailing\nuser=x\n", false},
        {"quotes", "[client]\npassword=\"a b\"\nuser='c#d'\nhost=\"e\" f\n", false},
        {"escapes", "[client]\npassword=a\\\\b\\sc\\td\\x\\\"\n", false},
        {"comments", "# c\n; c\n[client]\n  # indented\nuser=x # end\nhost=y;z\n", false},
        {"bare names and loose", "[client]\npassword\nloose-user=l\nskip-password\nssl\n", false},
        {"underscores and case", "[client]\nssl_ca=/ca\nSSL-Cert=/c\n", false},
        {"CR LF", "[client]\r\nuser=crlf\r\nhost = h\r\n\r\n", false},
        {"no final newline", "[client]\nuser=last", false},
        {"include", "[client]\nuser=a\n!include " + included + "\nport=5\n", false},
        {"include with CR LF", "[client]\r\n!include " + included + "\r\n", false},
        {"include with a blank last", "[client]\n!include " + included + " ", false},
        {"includedir", "[client]\n!includedir " + folder.string() + "\nport=6\n", false},
        {"unknown directive", "[client]\n!source x\nuser=y\n", false},
        {"blank space of every kind", "[client]\n\tuser\t=\tt\v\n\f\n", false},
        {"a line of 4,093 bytes", "[client]\nuser=" + std::string(4088, 'u') + "\n", false},
        {"option outside a group", "user=x\n[client]\n", false},
        {"group without its end", "[client\nuser=x\n", false},
        {"UTF-8 byte order mark", "\xef\xbb\xbf[client]\nuser=bom\n", false},
        {"include as the last line", "[client]\n!include " + included, true},
        {"includedir as the last line", "[client]\n!includedir " + folder.string() + "/", true},
        {"a bare =", "[client]\n = x\n", true},
        {"a line of 4,094 bytes", "[client]\nuser=" + std::string(4089, 'u') + "\n", true},
        {"a cut line", "[client]\n#" + std::string(4093, '#') + "user=cut\n", true},
        {"a NUL byte", "[client]\nuser=a" + std::string(1, '\0') + "b\nhost=h\n", true},
    };
    for (const auto& c : cases) {
        const int refusedBefore = refused;
        compare(write("case.cnf", c.text), c.label);
        EXPECT_EQ(refused - refusedBefore, c.refusal ? 1 : 0) << c.label;
    }
    std::printf("hand-written cases: %d, agreeing: %d, refused: %d\n", compared, agreed, refused);
    for (const auto& [refusal, count] : refusals) std::printf("  refused %d times: %s\n", count, refusal.c_str());
}

// Random mixes of the same elements, from a fixed seed.
TEST_F(OptionFileOracleTest, GeneratedFilesReadAsTheClientReadsThem) {
    constexpr int kFiles = 2000;
    std::mt19937 random(20261215);
    const auto pick = [&](const auto& choices) { return choices[random() % std::size(choices)]; };
    const auto chance = [&](unsigned percent) { return random() % 100 < percent; };
    const std::string included = write("included.cnf", "[client]\nuser=included\n[mysqld]\nport=9\n");
    const std::string names[] = {"user", "USER", "host", "port", "pass_word", "password", "ssl", "loose-user",
                                 "skip-password", "socket", "", "x y", "-user", "u=ser"};
    const std::string values[] = {"v", "", " spaced ", "\"q u\"", "'s#q'", "\"open", "a\\\\b", "\\s\\t\\n\\r\\b\\x",
                                  "a#b", "a;b", "\"a\"b\"", "'", "\\\"x\\\"", "tail\\"};
    const std::string groups[] = {"[client]", "[CLIENT]", "[ client ]", "[client ]", "[mysqld]", "[client-server]",
                                  "[parceldb-create]", "[client", "[]", "[client]]", "[client] x"};
    const std::string blanks[] = {"", " ", "\t", "  ", "\v", "\f"};
    const std::string ends[] = {"\n", "\r\n", "\n", "\n", " # c\n", "\r\n"};
    for (int index = 0; index < kFiles; ++index) {
        std::string text;
        if (chance(3)) text += "\xef\xbb\xbf";
        if (chance(90)) text += "[client]\n";
        const bool withLongLine = chance(2);
        const bool withNul = chance(2);
        const int lines = static_cast<int>(random() % 12);
        for (int line = 0; line < lines; ++line) {
            const unsigned kind = random() % 100;
            text += pick(blanks);
            if (kind < 12) text += pick(groups);
            else if (kind < 18) text += pick(std::array{"# comment", "; comment", "", "#"});
            else if (kind < 22) text += "!include " + included;
            else if (kind < 24) text += pick(std::array{"!include", "!includedir /nonexistent/parceldb", "!x"});
            else if (kind < 26 && withLongLine) {
                text += std::string(4080 + random() % 30, pick(std::array{'#', 'a'})) + "user=long";
            } else if (kind < 27 && withNul) {
                text += "user=a" + std::string(1, '\0') + "b";
            }
            else {
                text += pick(names);
                if (chance(80)) text += pick(blanks) + "=" + pick(blanks) + pick(values) + pick(blanks);
            }
            text += line + 1 == lines && chance(30) ? std::string() : pick(ends);
        }
        compare(write("generated.cnf", text), "generated file " + std::to_string(index) + ":\n" + text);
        if (HasFailure()) break;
    }
    std::printf("generated files: %d, agreeing: %d, refused: %d\n", compared, agreed, refused);
    for (const auto& [refusal, count] : refusals) std::printf("  refused %d times: %s\n", count, refusal.c_str());
}

}  // namespace
