// The mariadb client as the oracle: with the same command line, environment
// and option files, the program must change the server the client reaches,
// and none where the client fails. Two private servers that can be told
// apart by @@server_id: A through its socket only, B on a loopback TCP port
// (and a socket of its own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>

#include "program_run.h"
#include "support/private_server.h"

namespace fs = std::filesystem;
using parceldb::testing::PrivateServer;
using parceldb::testing::ProgramResult;
using parceldb::testing::runProgram;
using parceldb::testing::Variables;

namespace {

// SetUp creates this account on both servers. Some cases spell the name out instead of using the
// constant (user=admin in option files, --loose-user=admin), so a change here must be made there
// too.
const std::string kAdmin = "admin";
// Spliced unescaped into single-quoted SQL and, through {PW}, into option file lines, so it must
// hold no quote, backslash or #. It should also be unlikely to occur in a message by chance, since
// the test searches the program's errors for it.
const std::string kAdminPassword = "Or4cle!pw";
// Every variable either side reads, unset unless a case sets it.
const char* const kClientVariables[] = {"MYSQL_HOST",  "MYSQL_TCP_PORT",     "MYSQL_UNIX_PORT",   "MARIADB_UNIX_PORT",
                                        "MYSQL_PWD",   "MYSQL_HOME",         "MARIADB_HOME",      "MYSQL_GROUP_SUFFIX",
                                        "MARIADB_GROUP_SUFFIX"};

// The state all cases share: both servers, B's port and the folder under which each case gets its
// own. The servers stay up from case to case, so a case must clear what an earlier one left on
// them.
struct Servers {
    // The macro has to be a string literal: the suffix is joined to it at compile time.
    PrivateServer a{PARCELDB_CLI_SERVER_DIR "-oracle-a"};
    PrivateServer b{PARCELDB_CLI_SERVER_DIR "-oracle-b"};
    // 0 until SetUp has picked a free port; B is started with it and {P} stands for it.
    int port = 0;
    fs::path work = fs::path(PARCELDB_CLI_SERVER_DIR "-oracle-work");
    std::string client;                 // the mariadb client's path
    // When true, the cases with readsMachineFiles are skipped, since they could lead the program
    // to that server.
    bool machineServerAnswers = false;  // the machine's option files lead to a live server
};

// Null except between the environment's SetUp and TearDown. The case list is built before SetUp
// runs, so oracleCases() cannot use it; that is why sockets and port appear there as placeholders.
Servers* servers = nullptr;

// Placeholders in a case: {SA} {SB} the sockets, {P} B's port, {LOGIN} the
// login the servers know through their sockets, {PW} the administrator's
// password over TCP, {DIR} the case's folder, {HOME} its home.
std::string expanded(std::string text, const std::map<std::string, std::string>& values) {
    // One placeholder after the other, in the order of the map's keys. {P} cannot match the start
    // of {PW}, because the closing brace is part of the name.
    for (const auto& [name, value] : values) {
        // The search goes on behind the inserted value, so a value that contained its own
        // placeholder could not loop forever. In "socket={SA}" the name is found at 7; with a
        // 20-byte path the next search starts at 27.
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    // A placeholder missing from the map stays in the text as it is; there is no error for a
    // misspelt one.
    return text;
}

// Starts both servers once before the first test and stops them after the last, since starting a
// pair for each case would be slow. Everything it makes hangs on the global pointer, which the
// tests and changedServer() read.
class ServerPair : public ::testing::Environment {
public:
    void SetUp() override {
        servers = new Servers;
        // Picked before B starts, because the port is part of B's options. A gets no network
        // options, so only its socket leads to it.
        servers->port = parceldb::testing::freeLoopbackPort();
        // The ids 1 and 2 are what serverOfId() turns back into A and B; change them together.
        servers->a.start("--server-id=1");
        servers->b.start("--server-id=2 --skip-networking=0 --bind-address=127.0.0.1 --port=" +
                         std::to_string(servers->port));
        // The same account on both servers, so that a case which reaches the wrong one logs in
        // there and shows up as the wrong letter, not as a refused login.
        for (PrivateServer* server : {&servers->a, &servers->b}) {
            server->query("CREATE USER IF NOT EXISTS " + kAdmin + "@localhost IDENTIFIED BY '" + kAdminPassword +
                          "'; CREATE USER IF NOT EXISTS " + kAdmin + "@'%' IDENTIFIED BY '" + kAdminPassword +
                          "'; GRANT ALL ON *.* TO " + kAdmin + "@localhost WITH GRANT OPTION; GRANT ALL ON *.* TO " +
                          kAdmin + "@'%' WITH GRANT OPTION");
        }
        servers->client = parceldb::testing::commandOutput("command -v mariadb");
        // The shell prints the path with a line end, which would otherwise become part of the
        // program name given to runProgram.
        servers->client.pop_back();
        // Does the machine's own server answer where its option files point?
        std::string ignored;
        // An empty home keeps the developer's own ~/.my.cnf out of the check below. This also
        // makes the work folder itself, under which the cases put theirs.
        fs::create_directories(servers->work / "empty-home");
        // Status 0 means that a server answered, and mariadb-admin ping gives it even when the
        // login is refused. That is what matters here: whether any server is there, not whether
        // this login may enter. The timeout keeps an unreachable host from holding up the tests.
        servers->machineServerAnswers =
            parceldb::testing::commandStatus("HOME=" + (servers->work / "empty-home").string() +
                                                 " mariadb-admin --connect-timeout=2 ping >/dev/null 2>&1",
                                             ignored) == 0;
    }
    // The servers stop while their object still exists; only then is it deleted and the pointer
    // cleared.
    void TearDown() override {
        servers->a.stop();
        servers->b.stop();
        fs::remove_all(servers->work);
        delete servers;
        servers = nullptr;
    }
};

// The variable is there only so that the registration runs during static initialization, before
// the tests start. GoogleTest takes ownership of the environment and deletes it, so nothing here
// may.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerPair);

// Which server holds `parceldb`: "A", "B", "none" (or both, a fault).
std::string changedServer() {
    // Asks each server directly, not through the case's options. An existing database counts as a
    // change only because the test drops it on both servers before the program runs.
    const bool onA = servers->a.query("SHOW DATABASES LIKE 'parceldb'") != "";
    const bool onB = servers->b.query("SHOW DATABASES LIKE 'parceldb'") != "";
    // Equals neither what the client can have reached nor any row's deliberate difference, so a
    // run that changed both servers fails its case.
    if (onA && onB) return "A and B";
    return onA ? "A" : onB ? "B" : "none";
}

// Expects the bare value and a line end, as the client prints it with -N and -B: "2\n" gives B.
// Anything else is kept behind a prefix that no result of changedServer() has, so the comparison
// fails and shows the text.
std::string serverOfId(const std::string& output) {
    if (output == "1\n") return "A";
    if (output == "2\n") return "B";
    return "unexpected: " + output;
}

// Names that make an option file's path 509 bytes or more long, wherever the
// case's folder is.
const std::string kLongFolder = std::string(200, 'l') + "/" + std::string(200, 'l') + "/" + std::string(110, 'd');
// 200 + 1 + 200 + 1 + 120 + 4 = 526 bytes, and the folder above has 512, so both pass 509 before
// the case's folder is put in front. The slashes keep each component at 200 bytes or less, under
// the usual limit of 255 for one file name.
const std::string kLongName = std::string(200, 'l') + "/" + std::string(200, 'l') + "/" + std::string(120, 'f') + ".cnf";

// A variable's value meaning "not set at all".
const std::string kUnset = "\x01unset";

// One row of the table. The rows are brace-initialized by position and leave out the last fields,
// so a new field belongs at the end with a default value.
struct OracleCase {
    // Says what the row is about, and is also hashed into the name of the case's folder and
    // printed in its result line.
    std::string rule;
    // Given to both the client and the program in this order, which is itself under test in
    // several rows.
    std::vector<std::string> arguments;
    std::map<std::string, std::string> variables;
    std::map<std::string, std::string> files;  // path under the case's folder ("home/…" is in HOME) → text
    // Such a row is skipped where the machine's own server answers. Forgetting the flag on a row
    // that reads the default files would let a forced run loose on that server.
    bool readsMachineFiles = false;            // without --no-defaults or --defaults-file
    // Where the program deliberately parts from the client: the server it
    // changes instead (the reason is in the README).
    std::string deliberately;
};

// The cases, one rule each. The client decides what is right.
std::vector<OracleCase> oracleCases() {
    // For rows that connect over TCP. The password is attached to -p, since the client takes a
    // separate word as a database name and would ask for the password.
    const std::vector<std::string> admin{"-u", kAdmin, "-p{PW}"};
    // Puts the row's own options in front of the login, because the client heeds --no-defaults and
    // --defaults-file only at the start of the command line. The first list is taken by value, so
    // appending to it touches nothing shared.
    auto with = [](std::vector<std::string> first, const std::vector<std::string>& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    // Many rows name one live server where the rule should lead and the other where a mistake
    // would, so a wrong choice shows as the wrong letter and not just as a failure. In the row
    // about the cut line, # and 4093 more make 4094 bytes before socket={SA}: the setting counts
    // only for a reader that starts a new line there, and is a comment for one that reads the line
    // whole.
    return {
        {"-S names the socket", {"--no-defaults", "-S", "{SA}", "-u", "{LOGIN}"}, {}, {}},
        {"-P alone means TCP", with({"--no-defaults", "-P", "{P}"}, admin), {}, {}},
        {"-P with -h localhost means TCP", with({"--no-defaults", "-h", "localhost", "-P", "{P}"}, admin), {}, {}},
        {"the last of -S and -P decides: -P", with({"--no-defaults", "-S", "{SA}", "-P", "{P}"}, admin), {}, {}},
        {"the last of -S and -P decides: -S", {"--no-defaults", "-P", "{P}", "-S", "{SA}", "-u", "{LOGIN}"}, {}, {}},
        {"--protocol=socket after -P", {"--no-defaults", "-u", "{LOGIN}", "-P", "{P}", "--protocol=socket"},
         {{"MYSQL_UNIX_PORT", "{SA}"}}, {}},
        {"--protocol=TC (a prefix, any case) with MYSQL_TCP_PORT", with({"--no-defaults", "--protocol=TC"}, admin),
         {{"MYSQL_TCP_PORT", "{P}"}}, {}},
        {"a host that is not localhost ignores -S", with({"--no-defaults", "-h", "127.0.0.1", "-S", "{SA}"}, admin),
         {{"MYSQL_TCP_PORT", "{P}"}}, {}},
        {"--ssl-verify-server-cert refuses a server without TLS",
         with({"--no-defaults", "-P", "{P}", "--ssl-verify-server-cert"}, admin), {}, {}},
        {"ssl-verify-server-cert in a file, --ssl-verify-server-cert=0 on the command line",
         with({"--defaults-file={DIR}/f.cnf", "-P", "{P}", "--ssl-verify-server-cert=0"}, admin), {},
         {{"f.cnf", "[client]\nssl-verify-server-cert\n"}}},
        {"MYSQL_UNIX_PORT", {"--no-defaults", "-u", "{LOGIN}"}, {{"MYSQL_UNIX_PORT", "{SA}"}}, {}},
        {"MYSQL_UNIX_PORT over MARIADB_UNIX_PORT", {"--no-defaults", "-u", "{LOGIN}"},
         {{"MYSQL_UNIX_PORT", "{SB}"}, {"MARIADB_UNIX_PORT", "{SA}"}}, {}},
        {"MYSQL_HOST and MYSQL_TCP_PORT", with({"--no-defaults"}, admin),
         {{"MYSQL_HOST", "127.0.0.1"}, {"MYSQL_TCP_PORT", "{P}"}}, {}},
        {"MYSQL_HOST over -S", with({"--no-defaults", "-S", "{SA}"}, admin),
         {{"MYSQL_HOST", "127.0.0.1"}, {"MYSQL_TCP_PORT", "{P}"}}, {}},
        {"MYSQL_PWD", {"--no-defaults", "-h", "127.0.0.1", "-P", "{P}", "-u", kAdmin}, {{"MYSQL_PWD", "{PW}"}}, {}},
        {"--password= outranks MYSQL_PWD", {"--no-defaults", "-h", "127.0.0.1", "-P", "{P}", "-u", kAdmin, "--password="},
         {{"MYSQL_PWD", "{PW}"}}, {}},
        {"a file's socket outranks MYSQL_UNIX_PORT", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"},
         {{"MYSQL_UNIX_PORT", "{SB}"}}, {{"f.cnf", "[client]\nsocket={SA}\n"}}},
        {"-P on the command line beats a file's socket", with({"--defaults-file={DIR}/f.cnf", "-P", "{P}"}, admin), {},
         {{"f.cnf", "[client]\nsocket={SA}\n"}}},
        {"a file's port does not mean TCP", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nport={P}\nsocket={SA}\n"}}},
        {"protocol=tcp in a file", {"--defaults-file={DIR}/f.cnf"}, {},
         {{"f.cnf", "[client]\nprotocol=tcp\nport={P}\nuser=admin\npassword={PW}\n"}}},
        {"-S on the command line beats protocol=tcp in a file", {"--defaults-file={DIR}/f.cnf", "-S", "{SA}", "-u", "{LOGIN}"},
         {}, {{"f.cnf", "[client]\nprotocol=tcp\nport={P}\n"}}},
        {"a file's host outranks MYSQL_HOST", {"--defaults-file={DIR}/f.cnf"},
         {{"MYSQL_HOST", "localhost"}, {"MYSQL_UNIX_PORT", "{SA}"}},
         {{"f.cnf", "[client]\nhost=127.0.0.1\nport={P}\nuser=admin\npassword={PW}\n"}}},
        {"a file's port outranks MYSQL_TCP_PORT", {"--defaults-file={DIR}/f.cnf"}, {{"MYSQL_TCP_PORT", "{P}"}},
         {{"f.cnf", "[client]\nhost=127.0.0.1\nport=1\nuser=admin\npassword={PW}\n"}}},
        {"the later line of the files wins", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n[client-server]\nsocket={SA}\n"}}},
        {"[client-mariadb] is read", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n[client-mariadb]\nsocket={SA}\n"}}},
        {"[mysql] is read, as the client reads it", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n[mysql]\nsocket={SB}\n"}}},
        {"[parceldb-create] is the program's own", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n[parceldb-create]\nsocket={SA}\n"}}, false, "A"},
        {"abbreviations in a file", {"--defaults-file={DIR}/f.cnf"}, {},
         {{"f.cnf", "[client]\nsock={SA}\nus={LOGIN}\n"}}},
        {"an ambiguous abbreviation in a file", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\npa=x\nsocket={SA}\n"}}},
        {"an unknown name in [client]", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nbogus=1\nsocket={SA}\n"}}},
        {"a loose unknown name in [client]", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nloose-bogus=1\nsocket={SA}\n"}}},
        {"abbreviations on the command line", {"--no-defaults", "--sock={SA}", "--us={LOGIN}"}, {}, {}},
        {"an ambiguous abbreviation on the command line", {"--no-defaults", "--pa=x", "-S", "{SA}", "-u", "{LOGIN}"}, {},
         {}},
        {"--defaults-file only at the start", {"-u", "{LOGIN}", "--defaults-file={DIR}/f.cnf"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n"}}},
        {"--no-defaults only first", {"--defaults-file={DIR}/f.cnf", "--no-defaults", "-u", "{LOGIN}", "-S", "{SA}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n"}}},
        {"--defaults-file wins over --defaults-extra-file",
         {"--defaults-extra-file={DIR}/g.cnf", "--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n"}, {"g.cnf", "[client]\nsocket={SB}\n"}}},
        {"~ in --defaults-file", {"--defaults-file=~/x.cnf", "-u", "{LOGIN}"}, {}, {{"home/x.cnf", "[client]\nsocket={SA}\n"}}},
        {"a missing --defaults-file", {"--defaults-file={DIR}/missing.cnf", "-u", "{LOGIN}", "-S", "{SA}"}, {}, {}},
        {"!include ~/x.cnf", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n!include ~/x.cnf\n"}, {"home/x.cnf", "[client]\nsocket={SA}\n"}}},
        {"! include with a blank", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n! include {DIR}/g.cnf\n"}, {"g.cnf", "[client]\nsocket={SA}\n"}}},
        {"a file that includes itself", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n!include {DIR}/f.cnf\n"}}},
        {"an unknown !directive", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\n!source {DIR}/g.cnf\nsocket={SA}\n"}, {"g.cnf", "[client]\nsocket={SB}\n"}}},
        {"a missing !include", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\n!include {DIR}/missing.cnf\nsocket={SA}\n"}}},
        {"a malformed file under !includedir", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n!includedir {DIR}/conf.d\n"},
          {"conf.d/a.cnf", "[client\nsocket={SB}\n"},
          {"conf.d/b.cnf", "[client]\nsocket={SA}\n"}}},
        {"a malformed named file", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}", "-S", "{SA}"}, {},
         {{"f.cnf", "socket={SA}\n[client]\n"}}},
        {"a missing !includedir in a named file", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}", "-S", "{SA}"}, {},
         {{"f.cnf", "[client]\n!includedir {DIR}/nowhere\n"}}},
        {"a group suffix from MYSQL_GROUP_SUFFIX", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"},
         {{"MYSQL_GROUP_SUFFIX", "_x"}}, {{"f.cnf", "[client]\nsocket={SB}\n[client_x]\nsocket={SA}\n"}}},
        {"--defaults-group-suffix", {"--defaults-file={DIR}/f.cnf", "--defaults-group-suffix=_y", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n[client_y]\nsocket={SA}\n"}}},
        {"~/.my.cnf", {"-u", "{LOGIN}"}, {}, {{"home/.my.cnf", "[client]\nsocket={SA}\n"}}, true},
        {"~ in --defaults-extra-file, read before ~/.my.cnf", {"--defaults-extra-file=~/x.cnf", "-u", "{LOGIN}"}, {},
         {{"home/x.cnf", "[client]\nsocket={SB}\n"}, {"home/.my.cnf", "[client]\nsocket={SA}\n"}}, true},
        {"$MARIADB_HOME/my.cnf", {"-u", "{LOGIN}"}, {{"MARIADB_HOME", "{DIR}/server-home"}},
         {{"server-home/my.cnf", "[client]\nsocket={SA}\n"}}, true},
        {"$MYSQL_HOME/my.cnf", {"-u", "{LOGIN}"}, {{"MYSQL_HOME", "{DIR}/server-home"}},
         {{"server-home/my.cnf", "[client]\nsocket={SA}\n"}}, true},
        {"the machine's socket outranks MYSQL_UNIX_PORT", {"-u", "{LOGIN}"}, {{"MYSQL_UNIX_PORT", "{SA}"}}, {}, true},
        {"no HOME: no ~/ in !include", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {{"HOME", kUnset}},
         {{"f.cnf", "[client]\nsocket={SA}\n!include ~/x.cnf\n"}, {"home/x.cnf", "[client]\nsocket={SB}\n"}}},
        {"an empty HOME: no home file", {"-u", "{LOGIN}", "-S", "{SA}"}, {{"HOME", ""}}, {}, true},
        {"a line cut at the client's line length", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n#" + std::string(4093, '#') + "socket={SA}\n"}}},
        {"!include as the last line without its line end", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n!include {DIR}/g.cnfX"}, {"g.cnf", "[client]\nsocket={SA}\n"}}},
        {"[mariadb-client] names another socket", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n[mariadb-client]\nsocket={SA}\n"}}},
        {"[mariadb-client] names another login", {"--defaults-file={DIR}/f.cnf"}, {},
         {{"f.cnf", "[client]\nhost=127.0.0.1\nport={P}\nuser=nobody\npassword=wrong\n"
                    "[mariadb-client]\nuser=admin\npassword={PW}\n"}}},
        {"[mariadb-clientX] with --defaults-group-suffix=X",
         {"--defaults-file={DIR}/f.cnf", "--defaults-group-suffix=X", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n[mariadb-clientX]\nsocket={SA}\n"}}},
        {"an unknown option in [mariadb-client] stops the client", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n[mariadb-client]\nbogus=1\n"}}},
        {"a file named just .cnf under !includedir", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n!includedir {DIR}/conf.d\n"}, {"conf.d/.cnf", "[client]\nsocket={SA}\n"}}},
        {"!include of a path of 509 bytes or more", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n!include {DIR}/" + kLongName + "\n"},
          {kLongName, "[client]\nsocket={SB}\n"}}},
        {"!includedir of a path of 509 bytes or more", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n!includedir {DIR}/" + kLongFolder + "\n"},
          {kLongFolder + "/a.cnf", "[client]\nsocket={SB}\n"}}},
        {"--defaults-file of 509 bytes or more", {"--defaults-file={DIR}/" + kLongName, "-u", "{LOGIN}"},
         {{"MYSQL_UNIX_PORT", "{SA}"}}, {{kLongName, "[client]\nsocket={SB}\n"}}},
        {"--defaults-extra-file of 509 bytes or more", {"--defaults-extra-file={DIR}/" + kLongName, "-u", "{LOGIN}"},
         {}, {{kLongName, "[client]\nsocket={SB}\n"}, {"home/.my.cnf", "[client]\nsocket={SA}\n"}}, true},
        {"MYSQL_HOME='~/cfg'", {"-u", "{LOGIN}"}, {{"MYSQL_HOME", "~/cfg"}},
         {{"home/cfg/.my.cnf", "[client]\nsocket={SA}\n"}, {"home/cfg/my.cnf", "[client]\nsocket={SB}\n"}}, true},
        {"MARIADB_HOME set but empty", {"-u", "{LOGIN}", "-S", "{SA}"},
         {{"MARIADB_HOME", ""}, {"MYSQL_HOME", "{DIR}/server-home"}},
         {{"server-home/my.cnf", "[client]\nhost=127.0.0.1\nport={P}\n"}}, true},
        {"byte 0xA0 at the ends of a group, a name, a value and a path",
         {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client\xa0]\n\xa0socket\xa0=\xa0{SB}\xa0\n!include \xa0{DIR}/g.cnf\xa0\n"},
          {"g.cnf", "[\xa0" "client]\nsocket={SA}\n"}}},
        {"! include as the last line without its line end", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n! include {DIR}/g.cnf"}, {"g.cnf", "[client]\nsocket={SB}\n"}}},
        {"!<TAB>includedir", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SB}\n!\tincludedir {DIR}/conf.d\n"}, {"conf.d/a.cnf", "[client]\nsocket={SA}\n"}}},
        {"a password line without =", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\npassword Secret77\n"}}},
        {"--SOCKET in capitals", {"--no-defaults", "--SOCKET={SA}", "--USER={LOGIN}"}, {}, {}},
        {"[ client ] is no client group", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\n[ client ]\nsocket={SB}\n"}}},
        {"skip-password after password=", {"--defaults-file={DIR}/f.cnf"}, {},
         {{"f.cnf", "[client]\nhost=127.0.0.1\nport={P}\nuser=admin\npassword={PW}\nskip-password\n"}}},
        {"skip-socket after socket=", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\nskip-socket\n"}}},
        {"a bare user", {"--defaults-file={DIR}/f.cnf", "-u", "{LOGIN}"}, {},
         {{"f.cnf", "[client]\nsocket={SA}\nuser\n"}}},
        {"~login/ is not expanded in --defaults-extra-file",
         {"--defaults-extra-file=~{LOGIN}/x.cnf", "-u", "{LOGIN}", "-S", "{SA}"}, {}, {}},
        {"--protocol=pipe then -S: PIPE stays", {"--no-defaults", "--protocol=pipe", "-S", "{SA}", "-u", "{LOGIN}"}, {},
         {}},
        {"an empty port= in a file", {"--defaults-file={DIR}/f.cnf"}, {{"MYSQL_TCP_PORT", "{P}"}},
         {{"f.cnf", "[client]\nhost=127.0.0.1\nport=\nuser=admin\npassword={PW}\n"}}},
        {"-P with a plus sign", with({"--no-defaults", "-P", "+{P}"}, admin), {}, {}},
        {"--loose-user on the command line", {"--no-defaults", "-h", "127.0.0.1", "-P", "{P}", "--loose-user=admin",
                                              "-p{PW}"}, {}, {}},
        {"an empty --defaults-file= reads no file", {"--defaults-file=", "-u", "{LOGIN}"}, {{"MYSQL_UNIX_PORT", "{SA}"}},
         {}},
        {"ssl-verify-server-cert=yes is refused", {"--defaults-file={DIR}/f.cnf", "-P", "{P}", "-u", kAdmin, "-p{PW}"},
         {}, {{"f.cnf", "[client]\nssl-verify-server-cert=yes\n"}}, false, "none"},
        {"--ssl=2 is refused", with({"--no-defaults", "-P", "{P}", "--ssl=2"}, admin), {}, {}, false, "none"},
        {"--compress is refused as an option of no use", {"--no-defaults", "--compress", "-S", "{SA}", "-u", "{LOGIN}"},
         {}, {}, false, "none"},
    };
}

// Needs no state of its own: the servers come from the environment, and each test makes its
// folder, variables and arguments anew.
class ClientOracleTest : public ::testing::TestWithParam<OracleCase> {};

// Writes the case's files, asks the client which server it reaches, clears both servers, runs the
// program with the same arguments and variables, and compares the server that now holds the
// database with the client's.
TEST_P(ClientOracleTest, TheProgramChangesTheServerTheClientReaches) {
    const OracleCase& c = GetParam();
    // Must come before anything is run: the program is called with --force below, and default
    // option files could send it to a real server. The skip leaves the test at once.
    if (c.readsMachineFiles && servers->machineServerAnswers) {
        GTEST_SKIP() << "the machine's own server answers where its option files point; never touched by tests";
    }
    // The rules contain slashes, blanks and quotes, so a hash of the rule names the folder. It
    // need not be the same in another run, since the folder is emptied first and removed at the
    // end.
    const fs::path directory = servers->work / ("case-" + std::to_string(std::hash<std::string>{}(c.rule)));
    fs::remove_all(directory);
    // Made even for rows without a file in it, so that HOME is always a real folder unless the row
    // says otherwise.
    fs::create_directories(directory / "home");
    // Built for each case, because {DIR} and {HOME} depend on its folder.
    const std::map<std::string, std::string> values{
        {"{SA}", servers->a.socketPath()}, {"{SB}", servers->b.socketPath()}, {"{P}", std::to_string(servers->port)},
        {"{LOGIN}", parceldb::testing::loginName()}, {"{PW}", kAdminPassword}, {"{DIR}", directory.string()},
        {"{HOME}", (directory / "home").string()}};
    // Only the text is expanded; the name is used as written, so a placeholder in a file's name
    // would stay there literally.
    for (const auto& [name, text] : c.files) {
        const fs::path path = directory / name;
        // Names may contain folders, such as conf.d/a.cnf or the long ones.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before anyone reads it.
        std::ofstream(path) << expanded(text, values);
        // The client ignores an option file that everyone may write to. Setting the mode outright
        // keeps the developer's umask from deciding the result.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
    // The order of the next steps matters: first the case's home, then every known variable unset,
    // then the row's own values, which may replace HOME too.
    Variables variables{{"HOME", (directory / "home").string()}};
    for (const char* name : kClientVariables) variables[name] = std::nullopt;
    for (const auto& [name, value] : c.variables) {
        // An empty value is not the same as none: HOME "" is set but empty, while kUnset takes the
        // variable away. The rows test both.
        variables[name] = value == kUnset ? std::nullopt : std::optional(expanded(value, values));
    }
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) arguments.push_back(expanded(argument, values));

    std::vector<std::string> clientArguments = arguments;
    // Appended, so that options which count only at the start stay there. -N drops the column name
    // and -B the table frame, leaving "1\n" or "2\n".
    clientArguments.insert(clientArguments.end(), {"-N", "-B", "-e", "SELECT @@server_id"});
    // The client only reads, so it can run before the servers are cleared.
    const ProgramResult client = runProgram(servers->client, clientArguments, variables, "");
    // Refused options, unreadable files and failed logins all come out as "none"; the reason is
    // left in the client's error text.
    const std::string clientReached = client.status == 0 ? serverOfId(client.out) : "none";

    // Without this, a database left by the previous case would pass for a change made by this one.
    for (PrivateServer* server : {&servers->a, &servers->b}) server->query("DROP DATABASE IF EXISTS parceldb");
    std::vector<std::string> programArguments = arguments;
    // The program has nobody to answer a question here, so it must neither ask nor refuse for want
    // of an answer.
    programArguments.insert(programArguments.end(), {"--batch", "--force"});
    const ProgramResult program = runProgram(PARCELDB_PROGRAM, programArguments, variables, "");
    const std::string changed = changedServer();

    // The table of the closing note: case, client, program.
    std::cout << "[oracle] " << c.rule << " | client: " << clientReached
              << (client.status ? " (" + client.err.substr(0, client.err.find('\n')) + ")" : "")
              << " | program: " << changed << " (status " << program.status << ")\n";
    // No password of a case reaches a message.
    for (const std::string& secret : {kAdminPassword, std::string("Secret77")}) {
        // Checked whatever the outcome, since failing runs are the ones that quote options. The
        // second password must match the one in the row about a password line without =.
        EXPECT_EQ(program.err.find(secret), std::string::npos) << c.rule << "\n" << program.err;
    }
    // Without a deliberate difference the client's answer is the expected value; no row states it,
    // so a client that behaves differently changes the expectation with it.
    if (c.deliberately.empty()) {
        EXPECT_EQ(changed, clientReached) << c.rule << "\nclient: " << client.err << "\nprogram: " << program.err;
        if (clientReached == "none") {
            // An untouched pair of servers is not enough: a program that did nothing and reported
            // success would pass the comparison above.
            EXPECT_NE(program.status, 0) << "the program must fail where the client fails";
        } else {
            // The right server may have been changed by a run that still ended in an error.
            EXPECT_EQ(program.status, 0) << program.err;
        }
    } else {
        // For the [parceldb-create] row the client knows only [client] and goes to B, while the
        // program also reads its own group and must change A.
        EXPECT_EQ(changed, c.deliberately) << c.rule << "\n" << program.err;
        // Fails once the client does the same as the program, so that a row cannot go on claiming
        // a difference that has gone.
        EXPECT_NE(changed, clientReached) << "no longer a difference: " << c.rule;
    }
    // Reached after failed expectations too, since EXPECT does not leave the test; to look at a
    // case's files, keep this line from running.
    fs::remove_all(directory);
}

// GoogleTest allows only letters, digits and underscores in these names, which the rules do not
// keep to, so the position is used: the first row is case0. A row put in the middle renumbers
// those after it; the printed line tells which rule a number belongs to.
INSTANTIATE_TEST_SUITE_P(Rules, ClientOracleTest, ::testing::ValuesIn(oracleCases()), [](const auto& info) {
    std::string name = "case" + std::to_string(info.index);
    return name;
});

}  // namespace
