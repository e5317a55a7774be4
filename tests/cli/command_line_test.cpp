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
    // Fills storage_ with the program name and then the given words, and takes the pointers in a
    // second pass over the finished buffers. The pointers refer into storage_, so the object is
    // used where it was built and storage_ is not altered afterwards. Option words therefore begin
    // at index 1, as in a real argv.
    explicit Arguments(const std::vector<std::string>& arguments) {
        storage_.push_back(toBuffer("parceldb-create"));
        for (const std::string& argument : arguments) storage_.push_back(toBuffer(argument));
        for (auto& buffer : storage_) pointers_.push_back(buffer.data());
        // The language promises main() that argv[argc] is null, so a parser may stop on it as well
        // as on the count.
        pointers_.push_back(nullptr);
    }
    // Counts the buffers and not the pointers, which hold one more entry, the closing null: for
    // the single argument `-p` this is 2 and pointers_ has 3 entries.
    int count() const { return static_cast<int>(storage_.size()); }
    // Not const, because the parser writes into these buffers when it hides a password; shown()
    // later reads the same bytes back.
    char** values() { return pointers_.data(); }
    // What the process listing shows: each argument up to its first NUL.
    std::vector<std::string> shown() const {
        // Index 0, the program name, is skipped. Building each string from a bare char* stops at
        // the first NUL, so `-pS3cret` overwritten to `-px` plus a NUL reads as `-px`, although
        // its buffer keeps its old size.
        std::vector<std::string> shown;
        for (std::size_t i = 1; i < storage_.size(); ++i) shown.emplace_back(storage_[i].data());
        return shown;
    }

private:
    // A vector built from a string's range has no terminator, so one is added by hand. It also
    // gives an empty argument a one-byte buffer, so data() points to a valid empty C string.
    static std::vector<char> toBuffer(const std::string& text) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        return buffer;
    }
    // Owns the characters; every non-null entry of pointers_ points into one of these buffers.
    std::vector<std::vector<char>> storage_;
    std::vector<char*> pointers_;
};

// The names become the first word of each expected line. There is no default label, so a compiler
// that warns about unhandled enumerators points here when Mode grows; the `?` after the switch is
// for a value without a case.
std::string modeName(Mode mode) {
    switch (mode) {
    case Mode::Window: return "window";
    case Mode::Batch: return "batch";
    case Mode::PrintSql: return "print-sql";
    case Mode::Check: return "check";
    case Mode::ListKept: return "list-kept";
    case Mode::DropKept: return "drop-kept";
    case Mode::Restore: return "restore";
    case Mode::Help: return "help";
    case Mode::Version: return "version";
    case Mode::UsageError: return "usage";
    }
    return "?";
}

// Being asked for a password outranks a stored one. The quotes keep an empty password apart from a
// missing one: `--password=` shows as `''`, no password at all as `none`.
std::string passwordText(bool ask, const std::optional<std::string>& password) {
    if (ask) return "ask";
    return password ? "'" + *password + "'" : "none";
}

// Default yields nothing, so a line without `transport=` means that no transport was chosen. The
// other names bring their own leading space, so that described() can join them without separators.
std::string transportName(parceldb::Transport transport) {
    switch (transport) {
    case parceldb::Transport::Default: return "";
    case parceldb::Transport::Tcp: return " transport=tcp";
    case parceldb::Transport::Socket: return " transport=socket";
    case parceldb::Transport::Pipe: return " transport=pipe";
    }
    return "?";
}

// The leading space belongs to the field, so an absent value leaves no gap in the line. A present
// but empty value still shows, as ` host=`, and so differs from an absent one.
std::string field(const char* name, const std::optional<std::string>& value) {
    return value ? " " + std::string(name) + "=" + *value : "";
}

// Only departures from the defaults are printed: TLS in use is silent and its absence gives
// `skip-ssl`, while verification shows when it is on. The order of the fields is fixed here and
// not by the arguments, so expected lines must list ssl-key, ssl-cert, ssl-ca and the rest in this
// sequence.
std::string tlsText(const parceldb::TlsOptions& tls) {
    return std::string(tls.use ? "" : " skip-ssl") + field("ssl-key", tls.key) + field("ssl-cert", tls.certificate) +
           field("ssl-ca", tls.authority) + field("ssl-capath", tls.authorityPath) + field("ssl-cipher", tls.cipher) +
           field("ssl-crl", tls.revocationList) + field("ssl-crlpath", tls.revocationPath) +
           field("tls-version", tls.version) + (tls.verifyServerCertificate ? " verify" : "");
}

// One line that shows everything the run takes from its invocation; what
// is left to the client library is not shown.
std::string described(const Invocation& invocation) {
    // With bad usage the reason is the whole line. The other fields are left out, so a usage row
    // cannot say anything about them.
    if (invocation.mode == Mode::UsageError) return "usage: " + invocation.usageError;
    const auto& connection = invocation.connection.options;
    // The port is a plain number and 0 counts as not set, so `--port 0` prints no port. The
    // connection's password is left out when it is neither given nor to be asked for, whereas the
    // account's password is printed in each case, as `none` if need be. keepCopies is optional, so
    // a value of 0 would still be shown.
    return modeName(invocation.mode) + field("host", connection.host) +
           (connection.port ? " port=" + std::to_string(connection.port) : "") + field("socket", connection.socket) +
           transportName(connection.transport) + field("user", connection.user) +
           (invocation.connection.askForPassword || connection.password
                ? " password=" + passwordText(invocation.connection.askForPassword, connection.password)
                : "") +
           tlsText(connection.tls) + " account=" + invocation.account.host + " account-password=" +
           passwordText(invocation.askForAccountPassword, invocation.account.password) +
           (invocation.force ? " force" : "") + (invocation.keptCopy.empty() ? "" : " kept=" + invocation.keptCopy) +
           (invocation.keepCopies ? " keep-copies=" + std::to_string(*invocation.keepCopies) : "");
}

// Gives each test a directory for its option file and a run() that turns arguments, variables and
// that file into one comparable line. GoogleTest builds a new fixture object for each test, so no
// state passes from one test to the next through it.
class CommandLineTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files. create_directories() accepts a directory that is already there.
    void SetUp() override {
        directory = fs::temp_directory_path() / ("parceldb-command-line-" + std::to_string(::getpid()));
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    // Each call overwrites the same test.cnf, so a path returned earlier then leads to the newer
    // text. A table can therefore hold one such file at most; tests with several texts write each
    // just before its run. The stream is a temporary that closes at the end of its statement, so
    // the text is on disk before the path is returned.
    std::string optionFile(const std::string& text) {
        const fs::path path = directory / "test.cnf";
        std::ofstream(path) << text;
        return path.string();
    }

    // Puts the arguments into writable buffers, parses them and returns the described line. The
    // arguments are given without the program name, which Arguments adds.
    std::string run(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& variables) {
        Arguments argv(arguments);
        // Answers from the row's map instead of the real environment, and tells an unset variable
        // (nullopt) from one set to an empty string. The map's find() wants a std::string key,
        // hence the conversion of the view. The capture by reference is enough, since the map
        // outlives the call.
        const auto environment = [&](std::string_view name) -> std::optional<std::string> {
            const auto found = variables.find(std::string(name));
            if (found == variables.end()) return std::nullopt;
            return found->second;
        };
        return described(parceldb::cli::readInvocation(argv.count(), argv.values(), environment));
    }

    fs::path directory;
};

// The line for a run in which nothing was set: the connection's fields are silent, while the
// account's host and password are printed in each case. A change to the wording in described() has
// to be repeated here.
const std::string kDefaults = "window account=localhost account-password=none";

// The command line and the environment without option files.
TEST_F(CommandLineTest, EachOptionHasItsEffect) {
    // The usual end of an expected line. `force`, `kept` and `keep-copies` are printed after it,
    // so rows with these either append to it or write the line out in full.
    const std::string account = " account=localhost account-password=none";
    // On the command line the last of port, socket and protocol decides the transport: `-P3307
    // -S/s` gives socket, `--socket=/s --port=3307` gives tcp, and `--protocol=pipe -P3307` ends
    // as tcp without an error. Even `--port=` and `--port 0`, which set no port, choose tcp. A
    // host alone chooses nothing.
    const struct {
        // `--no-defaults` keeps the machine's own option files from adding to the result, and it
        // has to be the first word. Several rows fix how words are split: in `-h -p` the second
        // word is the host's value, and in `-fpS3cret` the flag f is followed by p, which takes
        // the rest as its password.
        std::vector<std::string> arguments;
        std::map<std::string, std::string> variables;
        // Compared as a whole, so a field that turns up unasked fails the row too. `--skip-ssl
        // --ssl-ca=/ca.pem` expects no `skip-ssl`, for example, because the later ssl-ca turns TLS
        // on again.
        std::string expected;
    } cases[] = {
        {{"--no-defaults"}, {}, kDefaults},
        {{"--no-defaults", "-h", "db.example", "-P", "3307", "-S", "/s.sock", "-u", "alice"}, {},
         "window host=db.example port=3307 socket=/s.sock transport=socket user=alice" + account},
        {{"--no-defaults", "--host=db", "--socket=/s", "--port=3307", "--user=alice"}, {},
         "window host=db port=3307 socket=/s transport=tcp user=alice" + account},
        {{"--no-defaults", "--host", "db", "--port", "0", "--user", "alice"}, {},
         "window host=db transport=tcp user=alice" + account},
        {{"--no-defaults", "-hdb", "-P3307", "-S/s", "-ualice"}, {},
         "window host=db port=3307 socket=/s transport=socket user=alice" + account},
        {{"--no-defaults", "-P3307", "--protocol=socket"}, {}, "window port=3307 transport=socket" + account},
        {{"--no-defaults", "--protocol=SOCK", "-P3307"}, {}, "window port=3307 transport=tcp" + account},
        {{"--no-defaults", "--protocol=tc"}, {}, "window transport=tcp" + account},
        {{"--no-defaults", "--protocol=pipe", "-P3307"}, {}, "window port=3307 transport=tcp" + account},
        {{"--no-defaults", "-P", "+3307"}, {}, "window port=3307 transport=tcp" + account},
        {{"--no-defaults", "-P65535"}, {}, "window port=65535 transport=tcp" + account},
        {{"--no-defaults", "--port="}, {}, "window transport=tcp" + account},
        {{"--no-defaults", "--loose-user=alice", "--loose_host=db"}, {}, "window host=db user=alice" + account},
        {{"--no-defaults", "--hos=db", "--por=3307", "--us=alice", "--pass=pw"}, {},
         "window host=db port=3307 transport=tcp user=alice password='pw'" + account},
        {{"--no-defaults", "--ssl_ca=/ca.pem", "--ssl-verify-server-cert"}, {}, "window ssl-ca=/ca.pem verify" + account},
        {{"--no-defaults", "--ssl-key=/k", "--ssl-cert=/c", "--ssl-capath=/d", "--ssl-cipher=AES", "--ssl-crl=/r",
          "--ssl-crlpath=/rd", "--tls-version=TLSv1.3", "--ssl-verify-server-cert=0"},
         {},
         "window ssl-key=/k ssl-cert=/c ssl-capath=/d ssl-cipher=AES ssl-crl=/r ssl-crlpath=/rd tls-version=TLSv1.3" +
             account},
        {{"--no-defaults", "--skip-ssl"}, {}, "window skip-ssl" + account},
        {{"--no-defaults", "--ssl=OFF"}, {}, "window skip-ssl" + account},
        {{"--no-defaults", "--skip-ssl", "--ssl-ca=/ca.pem"}, {}, "window ssl-ca=/ca.pem" + account},
        {{"--no-defaults", "-h", "-p"}, {}, "window host=-p" + account},
        {{"--no-defaults", "-p"}, {}, "window password=ask" + account},
        {{"--no-defaults", "-pS3cret"}, {}, "window password='S3cret'" + account},
        {{"--no-defaults", "--password"}, {}, "window password=ask" + account},
        {{"--no-defaults", "--password="}, {}, "window password=''" + account},
        {{"--no-defaults", "--password=S3 cret"}, {}, "window password='S3 cret'" + account},
        {{"--no-defaults", "-fpS3cret"}, {}, "window password='S3cret' account=localhost account-password=none force"},
        {{"--no-defaults", "--force", "--batch"}, {}, "batch account=localhost account-password=none force"},
        {{"--no-defaults", "--bat", "--", "-f"}, {}, "usage: váratlan argumentum: -f"},
        {{"--no-defaults", "--account-host=192.168.1.%"}, {}, "window account=192.168.1.% account-password=none"},
        {{"--no-defaults", "--account-host", "app.example.com", "--account-password=Ge heim!"}, {},
         "window account=app.example.com account-password='Ge heim!'"},
        {{"--no-defaults", "--account-password"}, {}, "window account=localhost account-password=ask"},
        {{"--no-defaults", "--batch", "--print-sql"}, {}, "print-sql" + account},
        {{"--no-defaults", "--restore", "--force"}, {}, "restore account=localhost account-password=none force"},
        {{"--no-defaults", "--restore=parceldb_kept_20261217_130102"}, {},
         "restore" + account + " kept=parceldb_kept_20261217_130102"},
        {{"--no-defaults", "--restore", "--check"}, {},
         "usage: a --restore nem használható a --list-kept, a --drop-kept, a --check vagy a --print-sql mellett"},
        {{"--no-defaults", "--batch", "--keep-copies=3"}, {}, "batch" + account + " keep-copies=3"},
        {{"--defaults-file=" + optionFile("[parceldb-create]\nkeep-copies=2\n"), "--batch"}, {},
         "batch" + account + " keep-copies=2"},
        {{"--no-defaults", "--batch", "--keep-copies=-1"}, {},
         "usage: a --keep-copies értéke nem nemnegatív egész szám: -1"},
        {{"--help"}, {}, "help" + account},
        {{"-?"}, {}, "help" + account},
        {{"-V"}, {}, "version" + account},
        {{"--version"}, {}, "version" + account},
        // MYSQL_HOST names the host when nothing else does; the other
        // variables are the client library's, so nothing is filled in for them.
        {{"--no-defaults"}, {{"MYSQL_HOST", "env.example"}}, "window host=env.example" + account},
        {{"--no-defaults", "-h", "cmd.example"}, {{"MYSQL_HOST", "env.example"}}, "window host=cmd.example" + account},
        {{"--no-defaults"}, {{"MYSQL_UNIX_PORT", "/env.sock"}, {"MYSQL_TCP_PORT", "3310"}, {"MYSQL_PWD", "x"}},
         kDefaults},
    };
    for (const auto& c : cases) {
        // The rows share one loop and EXPECT_EQ does not stop it, so the joined arguments are what
        // tells in the output which row failed.
        std::string joined;
        for (const auto& argument : c.arguments) joined += argument + " ";
        EXPECT_EQ(run(c.arguments, c.variables), c.expected) << joined;
    }
}

TEST_F(CommandLineTest, TheOptionFilesComeFirstAndTheCommandLineAfterThem) {
    // Written once, since all rows that read it expect the same text. It fills a client group and
    // the program's own group, so one file covers both the connection and the account.
    const std::string file = optionFile(
        "[client]\nhost=file-host\nport=3310\nsocket=/file.sock\nuser=file-user\npassword=file-pw\n"
        "default-character-set=utf8mb4\nssl-ca=/ca.pem\n"
        "[parceldb-create]\naccount-host=10.0.0.%\naccount-password=file-account-pw\n");
    const std::string defaultsFile = "--defaults-file=" + file;
    // Although the file sets both a port and a socket, no transport appears: unlike on the command
    // line, these settings choose none. default-character-set is accepted and leaves no trace in
    // the line.
    const std::string fromFile = "window host=file-host port=3310 socket=/file.sock user=file-user password='file-pw' "
                                 "ssl-ca=/ca.pem account=10.0.0.% account-password='file-account-pw'";
    // In the long row each value from the command line replaces the file's, and `-p` turns the
    // stored password into a question. ssl-ca stays, as nothing on the command line replaces it,
    // and `-P` after `-S` gives tcp. The last three rows hold the `--defaults` options to their
    // place at the very start and to the form with `=`.
    const struct {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> variables;
        std::string expected;
    } cases[] = {
        {{defaultsFile}, {}, fromFile},
        // The socket of a file outranks MYSQL_UNIX_PORT, its host MYSQL_HOST.
        {{defaultsFile}, {{"MYSQL_UNIX_PORT", "/env.sock"}, {"MYSQL_HOST", "env-host"}}, fromFile},
        {{defaultsFile, "-h", "cmd-host", "-S", "/cmd.sock", "-P", "3320", "-u", "cmd-user", "-p",
          "--account-host=cmd.example", "--account-password"},
         {{"MYSQL_UNIX_PORT", "/env.sock"}},
         "window host=cmd-host port=3320 socket=/cmd.sock transport=tcp user=cmd-user password=ask ssl-ca=/ca.pem "
         "account=cmd.example account-password=ask"},
        {{defaultsFile, "--no-defaults"}, {},
         "usage: a(z) --no-defaults csak a parancssor elején, minden más kapcsoló előtt állhat"},
        {{"--no-defaults", "--defaults-extra-file=" + file}, {},
         "usage: a(z) --defaults-extra-file csak a parancssor elején, minden más kapcsoló előtt, "
         "--defaults-extra-file=FÁJL alakban állhat"},
        {{"-u", "x", defaultsFile}, {},
         "usage: a(z) --defaults-file csak a parancssor elején, minden más kapcsoló előtt, --defaults-file=FÁJL alakban "
         "állhat"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.arguments, c.variables), c.expected) << c.arguments.size();

    // Names are taken as the client takes them: unique abbreviations, skip-,
    // loose-; the account's names belong to our own group only.
    const struct {
        // A setting may be undone further down. In the last row skip-port and the empty `port=`
        // leave no port, while disable-socket leaves the text `0` as the socket. skip-password
        // gives an empty password, but `password` without a value asks for one. A protocol from a
        // file stands even when a socket follows it.
        std::string text;
        std::string expected;
    } files[] = {
        {"[client]\nhos=h\npass=pw\nsock=/s\nskip-ssl\n[parceldb-create]\nus=ours\naccount-h=a.example\n",
         "window host=h socket=/s user=ours password='pw' skip-ssl account=a.example account-password=none"},
        {"[parceldb-create]\nuser=ours\npassword\nprotocol=tcp\nport=3307\n",
         "window port=3307 transport=tcp user=ours password=ask account=localhost account-password=none"},
        {"[client]\nprotocol=tcp\nport=3307\n[client-mariadb]\nsocket=/s\n", "window port=3307 socket=/s transport=tcp account=localhost account-password=none"},
        {"[client]\nloose-whatever=1\ndatabase=x\npager=less\n", kDefaults},
        {"[client]\npassword=x\nskip-password\n", "window password='' account=localhost account-password=none"},
        {"[client]\nport=3307\nsocket=/s\nskip-port\ndisable-socket\nport=\n",
         "window socket=0 account=localhost account-password=none"},
    };
    // optionFile() rewrites the file on each pass and run() reads it before the next one, so the
    // rows can share a path.
    for (const auto& f : files) EXPECT_EQ(run({"--defaults-file=" + optionFile(f.text)}, {}), f.expected) << f.text;
}

TEST_F(CommandLineTest, BadUsageNamesItsReasonInOneLine) {
    const struct {
        // `FILE` as the first word stands for a `--defaults-file=` option with the path of the
        // row's option file; the loop below puts it in. The row with a nonexistent file expects
        // exit code 2 and the error text of /usr/bin/my_print_defaults, so this test needs that
        // program to be installed.
        std::vector<std::string> arguments;
        std::string optionFileText;
        // Without the leading `usage: `, which described() adds and the comparison below puts
        // back.
        std::string reason;
    } cases[] = {
        {{"--bogus"}, "", "ismeretlen kapcsoló: --bogus"},
        {{"--database=x"}, "", "a(z) --database a mariadb kliens kapcsolója, erre ennek a programnak nincs szüksége"},
        {{"--compress"}, "", "a(z) --compress a mariadb kliens kapcsolója, erre ennek a programnak nincs szüksége"},
        {{"--init_command=SET x=1"}, "",
         "a(z) --init-command a mariadb kliens kapcsolója, erre ennek a programnak nincs szüksége"},
        {{"--connect-time=3"}, "",
         "a(z) --connect-timeout a mariadb kliens kapcsolója, erre ennek a programnak nincs szüksége"},
        {{"--protocol", "pipe"}, "", "a PIPE kapcsolat (a Windows elnevezett csövei) ezen a rendszeren nem használható"},
        {{"--protocol=pipe", "-S", "/s"}, "",
         "a PIPE kapcsolat (a Windows elnevezett csövei) ezen a rendszeren nem használható"},
        {{"--ssl=2"}, "", "a(z) ssl értéke csak 1, 0, ON vagy OFF lehet: 2"},
        {{"--ssl-verify-server-cert=yes"}, "", "a(z) ssl-verify-server-cert értéke csak 1, 0, ON vagy OFF lehet: yes"},
        {{"--batch", "--", "--password=Titok123"}, "", "váratlan argumentum: --password=***"},
        {{"--pa=x"}, "", "nem egyértelmű kapcsoló: --pa (password, pager)"},
        {{"-x"}, "", "ismeretlen kapcsoló: -x"},
        {{"-P"}, "", "hiányzik a(z) -P kapcsoló értéke"},
        {{"--port"}, "", "hiányzik a(z) --port kapcsoló értéke"},
        {{"-u", "root", "-h"}, "", "hiányzik a(z) -h kapcsoló értéke"},
        {{"-P", "abc"}, "", "érvénytelen portszám: abc"},
        {{"--port=70000"}, "", "érvénytelen portszám: 70000"},
        {{"--port=65536"}, "", "érvénytelen portszám: 65536"},
        {{"--protocol=udp"}, "", "ismeretlen protokoll: udp (lehet: TCP, SOCKET, PIPE)"},
        {{"--ssl=maybe"}, "", "a(z) ssl értéke csak 1, 0, ON vagy OFF lehet: maybe"},
        {{"--batch=yes"}, "", "a(z) --batch kapcsoló nem kap értéket"},
        {{"-p", "S3cret"}, "", "a jelszót szóköz nélkül kell a kapcsolóhoz írni (-pJELSZÓ vagy --password=JELSZÓ)"},
        {{"stray"}, "", "váratlan argumentum: stray"},
        {{"--bo\ngus"}, "", "ismeretlen kapcsoló: --bo?gus"},
        {{"str\r\nay"}, "", "váratlan argumentum: str??ay"},
        {{"--account-host=a'b"}, "", "az --account-host értéke nem gépnév, cím vagy gépnévminta: a'b"},
        {{"--account-host="}, "", "az --account-host értéke nem gépnév, cím vagy gépnévminta: "},
        {{"--account-password=jelszó"}, "",
         "az --account-password értékében csak ékezet nélküli betű, számjegy, szóköz és írásjel (ASCII) állhat"},
        {{"--account-password=tab\there"}, "",
         "az --account-password értékében csak ékezet nélküli betű, számjegy, szóköz és írásjel (ASCII) állhat"},
        {{"--print-sql", "--account-password=x"}, "",
         "a --print-sql nem írhat ki jelszót, ezért az --account-password mellett nem használható"},
        {{"--defaults-file=/nonexistent/parceldb.cnf"}, "",
         "a beállításfájlok olvasója (/usr/bin/my_print_defaults) 2 kóddal, hibával kilépett: Could not open "
         "required defaults file: /nonexistent/parceldb.cnf; Fatal error in defaults handling. Program aborted"},
        {{"FILE"}, "[parceldb-create]\nbatch\n", "ismeretlen beállítás ([parceldb-create]): batch"},
        {{"FILE"}, "[client]\nbogus=1\n", "ismeretlen beállítás (a mariadb kliens csoportjai): bogus"},
        {{"FILE"}, "[mariadb-client]\nbogus=1\n", "ismeretlen beállítás (a mariadb kliens csoportjai): bogus"},
        {{"FILE"}, "[client]\naccount-host=elsewhere\n",
         "ismeretlen beállítás (a mariadb kliens csoportjai): account-host"},
        {{"FILE"}, "[client]\npa=x\n", "nem egyértelmű beállítás (a mariadb kliens csoportjai): pa (pager, password)"},
        {{"FILE"}, "[parceldb-create]\np=x\n", "nem egyértelmű beállítás ([parceldb-create]): p (port, protocol, password)"},
        {{"FILE"}, "[client]\nport=abc\n", "érvénytelen portszám: abc (a mariadb kliens csoportjai)"},
        {{"FILE"}, "[client]\nuser\n", "a(z) user értéket kíván (a mariadb kliens csoportjai)"},
        {{"FILE"}, "[client]\nsock\n", "a(z) socket értéket kíván (a mariadb kliens csoportjai)"},
        {{"FILE"}, "[client]\nskip-host\n",
         "a(z) skip-host alakot a program nem fogadja el: adjon értéket a(z) host beállításnak (a mariadb kliens "
         "csoportjai)"},
        {{"FILE"}, "[client]\nskip-password=1\n", "a(z) skip-password nem kaphat értéket (a mariadb kliens csoportjai)"},
        {{"FILE"}, "[parceldb-create]\naccount-host=`x`\n",
         "az account-host beállítás ([parceldb-create]) értéke nem gépnév, cím vagy gépnévminta: `x`"},
        {{"FILE"}, "[parceldb-create]\naccount-password=jelszó\n",
         "az --account-password értékében csak ékezet nélküli betű, számjegy, szóköz és írásjel (ASCII) állhat"},
    };
    for (const auto& c : cases) {
        // The table is const, so the placeholder is replaced in a copy.
        std::vector<std::string> arguments = c.arguments;
        std::string reason = c.reason;
        // front() needs at least one word, so a row must not have an empty argument list.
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

// No message shows a password, however its option is misspelt, from the
// command line or from a file: the name it begins with, its separator and `***`.
TEST_F(CommandLineTest, NoMessageShowsAPassword) {
    // On the command line the name is echoed in lower case with `_` turned into `-`: `--pass_word
    // Secret79` gives `--pass-word ***`. A name from a file is echoed as written, as in
    // `Pass_Word:***`. Each hidden value contains `Secret` with a capital S, since the search in
    // the loop looks for just that text; a new row has to keep to it.
    const struct {
        std::vector<std::string> arguments;
        std::string optionFileText;
        std::string reason;
    } cases[] = {
        {{"--password:Secret79"}, "", "ismeretlen kapcsoló: --password:***"},
        {{"--PASSWORD:Secret79"}, "", "ismeretlen kapcsoló: --password:***"},
        {{"--passwordSecret79"}, "", "ismeretlen kapcsoló: --password***"},
        {{"--passw:Secret79"}, "", "ismeretlen kapcsoló: --passw:***"},
        {{"--pass_word Secret79"}, "", "ismeretlen kapcsoló: --pass-word ***"},
        {{"--account-passw:Secret79"}, "", "ismeretlen kapcsoló: --account-passw:***"},
        {{"--passw", "Secret79"}, "",
         "a jelszót szóköz nélkül kell a kapcsolóhoz írni (-pJELSZÓ vagy --password=JELSZÓ)"},
        {{"--", "--passw=Secret79"}, "", "váratlan argumentum: --passw=***"},
        {{"FILE"}, "[client]\npassword Secret77\n", "ismeretlen beállítás (a mariadb kliens csoportjai): password ***"},
        {{"FILE"}, "[client]\npassword: Secret78\n", "ismeretlen beállítás (a mariadb kliens csoportjai): password:***"},
        {{"FILE"}, "[client]\nPass_Word:Secret78\n", "ismeretlen beállítás (a mariadb kliens csoportjai): Pass_Word:***"},
        {{"FILE"}, "[client]\np Secret78\n", "ismeretlen beállítás (a mariadb kliens csoportjai): p ***"},
        {{"FILE"}, "[parceldb-create]\naccount-password Secret78\n",
         "ismeretlen beállítás ([parceldb-create]): account-password ***"},
        {{"FILE"}, "[client]\nuser=u\npassword=Se\\ncret78\n",
         "a beállításfájlok egyik értékében sortörés áll (\\n), ezt az olvasójuk kimenete nem adja át egyértelműen; "
         "írja át az értéket"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // `--no-defaults` is accepted only as the first word, so it goes in front of the row's own
        // words, before a leading `--` too.
        if (arguments.front() == "FILE") arguments.front() = "--defaults-file=" + optionFile(c.optionFileText);
        else arguments.insert(arguments.begin(), "--no-defaults");
        // Not done through run(), which keeps its argument buffers to itself: here they are needed
        // after parsing, to see what is left in them.
        Arguments argv(arguments);
        const Invocation invocation = parceldb::cli::readInvocation(argv.count(), argv.values());
        EXPECT_EQ(invocation.usageError, c.reason);
        // Checks the second place where a password could show, the process listing, besides the
        // message. In the rows with a file the arguments hold just its path, so there the message
        // is the check that counts.
        for (const std::string& shown : argv.shown()) EXPECT_EQ(shown.find("Secret"), std::string::npos) << shown;
    }
}

// The client's option names in any case; its --print-defaults, which has no
// use here, named as its own.
TEST_F(CommandLineTest, OptionNamesAreTakenInAnyCase) {
    // Only the names lose their case. The values come through as typed, `/S.sock`, `Alice` and
    // `PW`, and an abbreviation such as `--HOS` still finds its option.
    EXPECT_EQ(run({"--no-defaults", "--SOCKET=/S.sock", "--User=Alice", "--HOS=db", "--Password=PW"}, {}),
              "window host=db socket=/S.sock transport=socket user=Alice password='PW'" +
                  std::string(" account=localhost account-password=none"));
    // The same refusal is expected whether the option stands first, after `--no-defaults` or
    // behind ordinary options, so its position does not change the message.
    for (const auto& arguments : {std::vector<std::string>{"--print-defaults"},
                                  std::vector<std::string>{"--no-defaults", "--print-defaults"},
                                  std::vector<std::string>{"--no-defaults", "-u", "x", "--print-defaults"}}) {
        EXPECT_EQ(run(arguments, {}),
                  "usage: a(z) --print-defaults a mariadb kliens kapcsolója, erre ennek a programnak nincs szüksége");
    }
}

// The groups the client reads, all of them, in the order the files hold
// them; the program's own group after them, so that its lines win.
TEST_F(CommandLineTest, TheClientsGroupsAreReadAndOursWinOverThem) {
    // Between two client groups the later line wins, which the pair with swapped groups shows. The
    // program's own group wins even when it stands first in the file. The groups mysqld and
    // mariadb are passed over, so their user leaves the defaults unchanged.
    const struct {
        std::string text;
        std::string expected;
    } files[] = {
        {"[mysql]\nuser=mysql\n", "window user=mysql account=localhost account-password=none"},
        {"[mariadb-client]\nuser=mariadb-client\n[client]\nuser=client\n",
         "window user=client account=localhost account-password=none"},
        {"[client]\nuser=client\n[mariadb-client]\nuser=mariadb-client\n",
         "window user=mariadb-client account=localhost account-password=none"},
        {"[parceldb-create]\nuser=ours\n[client]\nuser=client\n",
         "window user=ours account=localhost account-password=none"},
        {"[mysqld]\nuser=server\n[mariadb]\nuser=server\n", kDefaults},
    };
    for (const auto& f : files) EXPECT_EQ(run({"--defaults-file=" + optionFile(f.text)}, {}), f.expected) << f.text;
}

// After a word that is no option, after `--` and after a refused option the
// scan has stopped, but the passwords are still overwritten.
TEST_F(CommandLineTest, PasswordsAfterTheOptionsAreOverwrittenToo) {
    // `--bogus` stops the scan, and all that follows tests the overwriting alone: abbreviated,
    // loose and bundled forms, before and after `--`. `-hp4ss` must stay whole, because h takes
    // the rest of the word as its value and the p in it is no option.
    Arguments argv({"--no-defaults", "--bogus", "stray", "--password=Late", "-fpLate2", "--", "--account-pass=After",
                    "--loose_password=Loose", "-hp4ss", "--port=Kept"});
    const Invocation invocation = parceldb::cli::readInvocation(argv.count(), argv.values());
    EXPECT_EQ(invocation.mode, Mode::UsageError);
    // One `x` replaces the whole value whatever its length, so the listing does not give the
    // length away either. Names, flags and ordinary values such as `--port=Kept` remain readable.
    EXPECT_EQ(argv.shown(), (std::vector<std::string>{"--no-defaults", "--bogus", "stray", "--password=x", "-fpx",
                                                      "--", "--account-pass=x", "--loose_password=x", "-hp4ss",
                                                      "--port=Kept"}));
}

TEST_F(CommandLineTest, PasswordsAreOverwrittenInTheArguments) {
    // The first forms are accepted ones; the last pair is the mistake of typing a space after
    // `-p`.
    Arguments argv({"--no-defaults", "-u", "alice", "-pS3cret", "--password=Other", "--account-password=Geheim",
                    "-fpThird", "-p", "Spaced"});
    const Invocation invocation = parceldb::cli::readInvocation(argv.count(), argv.values());
    // The error comes from `Spaced`: a bare `-p` takes no value from the next word, so that word
    // is refused. It is probably a password all the same, and the list below expects it to be
    // overwritten with `x`.
    EXPECT_EQ(invocation.mode, Mode::UsageError);
    EXPECT_EQ(argv.shown(), (std::vector<std::string>{"--no-defaults", "-u", "alice", "-px", "--password=x",
                                                      "--account-password=x", "-fpx", "-p", "x"}));
}

}  // namespace
