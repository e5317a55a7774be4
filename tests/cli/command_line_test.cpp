// The command line as a table: each option and its effect on the run, the
// one precedence rule, bad usage, and passwords hidden in argv.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "cli/invocation.h"

namespace fs = std::filesystem;
using parceldb::cli::Invocation;
using parceldb::cli::Mode;

namespace {

// Mutable copies of the arguments, as main() gets them.
class Arguments {
public:
    explicit Arguments(const std::vector<std::string>& arguments) {
        storage_.push_back(toBuffer("parceldb-create"));
        for (const std::string& argument : arguments) storage_.push_back(toBuffer(argument));
        for (auto& buffer : storage_) pointers_.push_back(buffer.data());
        pointers_.push_back(nullptr);
    }
    int count() const { return static_cast<int>(storage_.size()); }
    char** values() { return pointers_.data(); }
    // What the process listing shows: each argument up to its first NUL.
    std::vector<std::string> shown() const {
        std::vector<std::string> shown;
        for (std::size_t i = 1; i < storage_.size(); ++i) shown.emplace_back(storage_[i].data());
        return shown;
    }

private:
    static std::vector<char> toBuffer(const std::string& text) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        return buffer;
    }
    std::vector<std::vector<char>> storage_;
    std::vector<char*> pointers_;
};

std::string modeName(Mode mode) {
    switch (mode) {
    case Mode::Window: return "window";
    case Mode::Batch: return "batch";
    case Mode::PrintSql: return "print-sql";
    case Mode::Check: return "check";
    case Mode::Help: return "help";
    case Mode::Version: return "version";
    case Mode::UsageError: return "usage";
    }
    return "?";
}

std::string passwordText(bool ask, const std::optional<std::string>& password) {
    if (ask) return "ask";
    return password ? "'" + *password + "'" : "none";
}

// One line that shows everything the run takes from its invocation.
std::string described(const Invocation& invocation) {
    if (invocation.mode == Mode::UsageError) return "usage: " + invocation.usageError;
    const auto& connection = invocation.connection.options;
    const bool passwordGiven = invocation.connection.askForPassword || !connection.password.empty();
    return modeName(invocation.mode) + " host=" + connection.host + " port=" + std::to_string(connection.port) +
           " socket=" + connection.socket + " user=" + connection.user + " password=" +
           passwordText(invocation.connection.askForPassword,
                        passwordGiven ? std::optional(connection.password) : std::nullopt) +
           " account=" + invocation.account.host + " account-password=" +
           passwordText(invocation.askForAccountPassword, invocation.account.password) +
           (invocation.force ? " force" : "");
}

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = fs::temp_directory_path() / ("parceldb-command-line-" + std::to_string(::getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    std::string optionFile(const std::string& text) {
        const fs::path path = directory / "test.cnf";
        std::ofstream(path) << text;
        return path.string();
    }

    std::string run(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables) {
        Arguments argv(arguments);
        const auto environment = [&](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
        return described(parceldb::cli::readInvocation(argv.count(), argv.values(), environment));
    }

    fs::path directory;
};

const std::string kDefaults = "window host= port=3306 socket= user= password=none account=localhost account-password=none";

TEST_F(CommandLineTest, EachOptionHasItsEffect) {
    const struct {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> variables;
        std::string expected;
    } cases[] = {
        {{"--no-defaults"}, {}, kDefaults},
        {{"--no-defaults", "-h", "db.example", "-P", "3307", "-S", "/s.sock", "-u", "alice"}, {},
         "window host=db.example port=3307 socket=/s.sock user=alice password=none account=localhost account-password=none"},
        {{"--no-defaults", "--host=db", "--port=3307", "--socket=/s", "--user=alice"}, {},
         "window host=db port=3307 socket=/s user=alice password=none account=localhost account-password=none"},
        {{"--no-defaults", "--host", "db", "--port", "0", "--user", "alice"}, {},
         "window host=db port=0 socket= user=alice password=none account=localhost account-password=none"},
        {{"--no-defaults", "-hdb", "-P3307", "-S/s", "-ualice"}, {},
         "window host=db port=3307 socket=/s user=alice password=none account=localhost account-password=none"},
        {{"--no-defaults", "-h", "-p"}, {},
         "window host=-p port=3306 socket= user= password=none account=localhost account-password=none"},
        {{"--no-defaults", "-p"}, {}, "window host= port=3306 socket= user= password=ask account=localhost account-password=none"},
        {{"--no-defaults", "-pS3cret"}, {}, "window host= port=3306 socket= user= password='S3cret' account=localhost account-password=none"},
        {{"--no-defaults", "--password"}, {}, "window host= port=3306 socket= user= password=ask account=localhost account-password=none"},
        {{"--no-defaults", "--password=S3 cret"}, {}, "window host= port=3306 socket= user= password='S3 cret' account=localhost account-password=none"},
        {{"--no-defaults", "-fpS3cret"}, {}, "window host= port=3306 socket= user= password='S3cret' account=localhost account-password=none force"},
        {{"--no-defaults", "--force", "--batch"}, {}, "batch host= port=3306 socket= user= password=none account=localhost account-password=none force"},
        {{"--no-defaults", "--account-host=192.168.1.%"}, {}, "window host= port=3306 socket= user= password=none account=192.168.1.% account-password=none"},
        {{"--no-defaults", "--account-host", "app.example.com", "--account-password=Ge heim"}, {},
         "window host= port=3306 socket= user= password=none account=app.example.com account-password='Ge heim'"},
        {{"--no-defaults", "--account-password"}, {}, "window host= port=3306 socket= user= password=none account=localhost account-password=ask"},
        {{"--no-defaults", "--batch", "--print-sql"}, {}, "print-sql host= port=3306 socket= user= password=none account=localhost account-password=none"},
        {{"--help"}, {}, "help host= port=3306 socket= user= password=none account=localhost account-password=none"},
        {{"-?"}, {}, "help host= port=3306 socket= user= password=none account=localhost account-password=none"},
        {{"-V"}, {}, "version host= port=3306 socket= user= password=none account=localhost account-password=none"},
        {{"--version"}, {}, "version host= port=3306 socket= user= password=none account=localhost account-password=none"},
        // MYSQL_UNIX_PORT names the socket, unless the command line does.
        {{"--no-defaults"}, {{"MYSQL_UNIX_PORT", "/env.sock"}}, "window host= port=3306 socket=/env.sock user= password=none account=localhost account-password=none"},
        {{"--no-defaults", "-S", "/cmd.sock"}, {{"MYSQL_UNIX_PORT", "/env.sock"}}, "window host= port=3306 socket=/cmd.sock user= password=none account=localhost account-password=none"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        EXPECT_EQ(run(c.arguments, c.variables), c.expected) << joined;
    }
}

TEST_F(CommandLineTest, TheCommandLineWinsThenMysqlUnixPortThenTheOptionFiles) {
    const std::string file = optionFile(
        "[client]\nhost=file-host\nport=3310\nsocket=/file.sock\nuser=file-user\npassword=file-pw\n"
        "default-character-set=utf8mb4\nssl-ca=/ca.pem\n"
        "[parceldb-create]\naccount-host=10.0.0.%\naccount-password=file-account-pw\n");
    const std::string defaultsFile = "--defaults-file=" + file;
    const struct {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> variables;
        std::string expected;
    } cases[] = {
        {{defaultsFile}, {},
         "window host=file-host port=3310 socket=/file.sock user=file-user password='file-pw' account=10.0.0.% "
         "account-password='file-account-pw'"},
        {{defaultsFile}, {{"MYSQL_UNIX_PORT", "/env.sock"}},
         "window host=file-host port=3310 socket=/env.sock user=file-user password='file-pw' account=10.0.0.% "
         "account-password='file-account-pw'"},
        {{defaultsFile}, {{"MYSQL_UNIX_PORT", ""}},
         "window host=file-host port=3310 socket=/file.sock user=file-user password='file-pw' account=10.0.0.% "
         "account-password='file-account-pw'"},
        {{defaultsFile, "-h", "cmd-host", "-P", "3320", "-S", "/cmd.sock", "-u", "cmd-user", "-p",
          "--account-host=cmd.example", "--account-password"},
         {{"MYSQL_UNIX_PORT", "/env.sock"}},
         "window host=cmd-host port=3320 socket=/cmd.sock user=cmd-user password=ask account=cmd.example "
         "account-password=ask"},
        {{defaultsFile, "--no-defaults"}, {}, kDefaults},
        {{"--no-defaults", "--defaults-extra-file=" + file}, {}, kDefaults},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.arguments, c.variables), c.expected) << c.arguments.size();

    // Only our own group speaks of the application's account.
    const std::string shared = optionFile("[client]\naccount-host=elsewhere\n[parceldb-create]\nuser=ours\npassword\n");
    EXPECT_EQ(run({"--defaults-file=" + shared}, {}),
              "window host= port=3306 socket= user=ours password=ask account=localhost account-password=none");
}

TEST_F(CommandLineTest, BadUsageNamesItsReasonInOneLine) {
    const struct {
        std::vector<std::string> arguments;
        std::string optionFileText;
        std::string reason;
    } cases[] = {
        {{"--bogus"}, "", "ismeretlen kapcsoló: --bogus"},
        {{"-x"}, "", "ismeretlen kapcsoló: -x"},
        {{"-P"}, "", "hiányzik a(z) -P kapcsoló értéke"},
        {{"--port"}, "", "hiányzik a(z) --port kapcsoló értéke"},
        {{"-u", "root", "-h"}, "", "hiányzik a(z) -h kapcsoló értéke"},
        {{"-P", "abc"}, "", "érvénytelen portszám: abc"},
        {{"--port=70000"}, "", "érvénytelen portszám: 70000"},
        {{"--batch=yes"}, "", "a(z) --batch kapcsoló nem kap értéket"},
        {{"-p", "S3cret"}, "", "a jelszót szóköz nélkül kell a kapcsolóhoz írni (-pJELSZÓ vagy --password=JELSZÓ)"},
        {{"stray"}, "", "váratlan argumentum: stray"},
        {{"--account-host=a'b"}, "", "az --account-host értéke nem gépnév, cím vagy gépnévminta: a'b"},
        {{"--account-host="}, "", "az --account-host értéke nem gépnév, cím vagy gépnévminta: "},
        {{"--print-sql", "--account-password=x"}, "",
         "a --print-sql nem írhat ki jelszót, ezért az --account-password mellett nem használható"},
        {{"--defaults-file=/nonexistent/parceldb.cnf"}, "", "a(z) /nonexistent/parceldb.cnf beállításfájl nem nyitható meg"},
        {{"FILE"}, "[parceldb-create]\nbatch\n", "ismeretlen beállítás (FILE:2): batch"},
        {{"FILE"}, "[client]\nport=abc\n", "érvénytelen portszám (FILE:2): abc"},
        {{"FILE"}, "[parceldb-create]\naccount-host=`x`\n", "az --account-host értéke nem gépnév, cím vagy gépnévminta: `x`"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        std::string reason = c.reason;
        if (arguments.front() == "FILE") {
            const std::string file = optionFile(c.optionFileText);
            arguments.front() = "--defaults-file=" + file;
            if (const auto at = reason.find("FILE"); at != std::string::npos) reason.replace(at, 4, file);
        }
        EXPECT_EQ(run(arguments, {}), "usage: " + reason) << c.reason;
    }
    // A loose name of our group is passed over, as the client does.
    EXPECT_EQ(run({"--defaults-file=" + optionFile("[parceldb-create]\nloose-batch\n")}, {}), kDefaults);
}

TEST_F(CommandLineTest, PasswordsAreOverwrittenInTheArguments) {
    Arguments argv({"--no-defaults", "-u", "alice", "-pS3cret", "--password=Other", "--account-password=Geheim",
                    "-fpThird", "-p", "Spaced"});
    const Invocation invocation = parceldb::cli::readInvocation(argv.count(), argv.values());
    EXPECT_EQ(invocation.mode, Mode::UsageError);
    EXPECT_EQ(argv.shown(), (std::vector<std::string>{"--no-defaults", "-u", "alice", "-px", "--password=x",
                                                      "--account-password=x", "-fpx", "-p", "x"}));
}

}  // namespace
