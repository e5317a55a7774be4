// TLS as asked for, and the bytes of logins and passwords, against a private
// server that refuses insecure transport and holds certificates made here.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_run.h"
#include "support/expected_progress.h"
#include "support/private_server.h"

namespace fs = std::filesystem;
using parceldb::testing::commandOutput;
using parceldb::testing::commandStatus;
using parceldb::testing::PrivateServer;
using parceldb::testing::ProgramResult;
using parceldb::testing::runProgram;
using parceldb::testing::shellQuoted;
using parceldb::testing::Variables;

namespace {

// The tests run the program as a child process against one private MariaDB server and check its
// exit status, output and database. A global environment makes the certificates, starts the server
// and creates an administrator before any test, and takes it all down after the last. Everything
// reaches that server through one shared pointer, valid only between those two steps. The fixture
// removes the created database and its account before each test. Where TLS options are at stake,
// the mariadb client is run with the same options, and its outcome is the yardstick.
const std::string kAdmin = "tlsadmin";
const std::string kAdminPassword = "Tls!pw42";

// The two folders are siblings, so wiping the certificates does not touch the server's own folder.
// The port stays 0 until the environment picks one.
struct TlsServer {
    PrivateServer server{PARCELDB_CLI_SERVER_DIR "-tls"};
    fs::path certificates = fs::path(PARCELDB_CLI_SERVER_DIR "-tls-certificates");
    int port = 0;
};

// Null before the environment's SetUp and again after its TearDown. The helpers below dereference
// it unchecked, so none may be called during static initialization.
TlsServer* tls = nullptr;

// A certificate authority, the server's certificate signed by it (for
// 127.0.0.1 and localhost), and a second authority that signed nothing.
void makeCertificates(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Every command carries its own cd, which lets the openssl file names stay relative.
    const std::string in = "cd " + shellQuoted(folder.string()) + " && ";
    // With -x509 the result is a self-signed certificate; -nodes leaves the key unencrypted, so
    // nothing stops to ask for a passphrase.
    commandOutput(in + "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca-key.pem -out ca.pem -days 2 "
                       "-subj /CN=parceldb-test-ca 2>&1");
    commandOutput(in + "openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca-key.pem -out other-ca.pem -days 2 "
                       "-subj /CN=parceldb-other-ca 2>&1");
    // Without -x509 this makes only a signing request, which the first authority turns into a
    // certificate in the next step.
    commandOutput(in + "openssl req -newkey rsa:2048 -nodes -keyout server-key.pem -out server.csr "
                       "-subj /CN=localhost 2>&1");
    commandOutput(in + "printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\\n' > server.ext && "
                       "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial "
                       "-out server-cert.pem -days 2 -extfile server.ext 2>&1");
}

class TlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        tls = new TlsServer;
        makeCertificates(tls->certificates);
        // Chosen before the start because the server takes it as an option and the TCP test reads
        // it later.
        tls->port = parceldb::testing::freeLoopbackPort();
        const std::string certificates = tls->certificates.string();
        // Between its TLS request and its hello a client reads the system's
        // certificate store; on a busy machine that can outlast the server's
        // 10-second handshake wait, which then resets the connection
        // („TLS/SSL error: Connection reset by peer”). The test's own deadline
        // for the program is a minute, so the server waits as long.
        tls->server.start("--skip-networking=0 --bind-address=127.0.0.1 --port=" + std::to_string(tls->port) +
                          " --connect-timeout=60 --require-secure-transport=ON --ssl-ca=" + certificates +
                          "/ca.pem --ssl-cert=" + certificates + "/server-cert.pem --ssl-key=" + certificates +
                          "/server-key.pem");
        // Both host forms get the account, since the server may see a loopback connection as
        // localhost or as an address. ALL does not include the right to grant, hence the explicit
        // GRANT OPTION.
        tls->server.query("CREATE USER IF NOT EXISTS " + kAdmin + "@'%' IDENTIFIED BY '" + kAdminPassword +
                          "'; CREATE USER IF NOT EXISTS " + kAdmin + "@localhost IDENTIFIED BY '" + kAdminPassword +
                          "'; GRANT ALL ON *.* TO " + kAdmin + "@'%' WITH GRANT OPTION; GRANT ALL ON *.* TO " + kAdmin +
                          "@localhost WITH GRANT OPTION");
    }
    void TearDown() override {
        tls->server.stop();
        fs::remove_all(tls->certificates);
        delete tls;
        tls = nullptr;
    }
};

// The variable exists to make the registration run during static initialization, ahead of
// RUN_ALL_TESTS. GoogleTest owns the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TlsEnvironment);

std::string query(const std::string& sql) { return tls->server.query(sql); }

std::string completeOutputAfterTarget() {
    std::string lines;
    for (const std::string& caption : parceldb::testing::kExpectedCaptions) lines += caption + "\n";
    return lines + parceldb::testing::kExpectedCompletionMessage + "\n";
}

// HOME points away from the developer's own option files, and the two variables through which a
// password or host could slip in from the shell are given no value.
Variables noVariables() {
    return {{"HOME", tls->certificates.string()}, {"MYSQL_PWD", std::nullopt}, {"MYSQL_HOST", std::nullopt}};
}

// --no-defaults is recognised only as the first argument, so it goes in front of whatever the
// caller passes.
ProgramResult runBatch(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--no-defaults");
    arguments.insert(arguments.end(), {"--batch", "--force"});
    return runProgram(PARCELDB_PROGRAM, arguments, noVariables());
}

// The mariadb client with the same connection options, as on a UTF-8
// terminal: its exit status, and its error's text without "ERROR n (state): ".
struct ClientResult {
    int status;
    std::string reason;
};
ClientResult runClient(const std::vector<std::string>& arguments) {
    std::string command = "mariadb --no-defaults --default-character-set=utf8mb4";
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    std::string error;
    // The order of the redirections matters: stderr is first joined to the captured output, then
    // stdout alone is discarded, leaving just the error text.
    const int status = commandStatus(command + " -e 'SELECT 1' 2>&1 >/dev/null", error);
    // "ERROR 1045 (28000): Access denied" becomes "Access denied": the three characters skipped
    // are the bracket, the colon and the space. Text without that mark is kept whole.
    if (const std::size_t colon = error.find("): "); colon != std::string::npos) error.erase(0, colon + 3);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return {status, error};
}
int clientStatus(const std::vector<std::string>& arguments) { return runClient(arguments).status; }

class SecureLoginTest : public ::testing::Test {
protected:
    // The account lives outside the database, so dropping the database alone would leave it for
    // the next test.
    void SetUp() override { query("DROP DATABASE IF EXISTS parceldb; DROP USER IF EXISTS parceldb@localhost"); }
};

TEST_F(SecureLoginTest, TlsOptionsAreHonouredAndARefusedConnectionSendsNothing) {
    const std::string certificates = tls->certificates.string();
    // TCP is essential here: the server counts a Unix socket as secure transport, so over a socket
    // its demand for TLS would refuse nothing. The password is joined to -p because a separate
    // word would be read as a database name.
    const std::vector<std::string> overTcp{"-h", "127.0.0.1", "-P", std::to_string(tls->port), "-u", kAdmin,
                                           "-p" + kAdminPassword};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> all = overTcp;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const struct {
        std::string name;
        std::vector<std::string> arguments;
        bool completes;
    } cases[] = {
        {"the right authority, checked", with({"--ssl-ca=" + certificates + "/ca.pem", "--ssl-verify-server-cert"}),
         true},
        {"TLS by default, as the client", overTcp, true},
        {"another authority, checked", with({"--ssl-ca=" + certificates + "/other-ca.pem", "--ssl-verify-server-cert"}),
         false},
        {"--skip-ssl where the server demands TLS", with({"--skip-ssl"}), false},
        {"--ssl=0 in the client's way", with({"--ssl=0"}), false},
        {"a TLS version the server does not speak", with({"--tls-version=TLSv1.1"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture cleans up once per test, not per case. Without this, the database made by
        // the first two cases would still be there when the refused ones check that none exists.
        query("DROP DATABASE IF EXISTS parceldb");
        const ProgramResult result = runBatch(c.arguments);
        const ClientResult client = runClient(c.arguments);
        EXPECT_EQ(client.status == 0, c.completes) << "the client decides alike: " << client.reason;
        if (c.completes) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_TRUE(parceldb::testing::withoutKeptCopiesLine(result.out).ends_with(completeOutputAfterTarget())) << result.out;
        } else {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "") << "not even the target line: no statement was sent";
            EXPECT_EQ(result.err, "parceldb-create: SQL Error: " + client.reason + "\n") << "the library's own reason";
            EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "");
        }
    }
}

TEST_F(SecureLoginTest, AnAccentedLoginMadeThroughTheClientLogsIn) {
    // Made by the client in its own (UTF-8) session, as an administrator would.
    commandOutput(tls->server.clientCommand() + " --default-character-set=utf8mb4 -e " +
                  shellQuoted("DROP USER IF EXISTS 'jános'@localhost; CREATE USER 'jános'@localhost IDENTIFIED BY "
                              "'jelszó'; GRANT ALL ON *.* TO 'jános'@localhost WITH GRANT OPTION"));
    // Proves the account itself works first, so a failure below points at how the program passes
    // the accented bytes.
    ASSERT_EQ(clientStatus({"-S", tls->server.socketPath(), "-u", "jános", "-pjelszó"}), 0);

    const ProgramResult result = runBatch({"-S", tls->server.socketPath(), "-u", "jános", "-pjelszó"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("bejelentkezés: jános@localhost\n"), std::string::npos) << result.out;
    EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "parceldb\n");
    // The fixture drops only parceldb@localhost, so this account must be removed here. If an
    // assertion ends the test early, the DROP USER IF EXISTS at its start clears the leftover.
    commandOutput(tls->server.clientCommand() + " --default-character-set=utf8mb4 -e " +
                  shellQuoted("DROP USER 'jános'@localhost"));
}

TEST_F(SecureLoginTest, TheAccountPasswordIsPrintableAsciiAndTheClientLogsInWithIt) {
    // The "ó" lies outside ASCII. The expected status is 2, distinct from the 1 of a refused
    // connection.
    const ProgramResult refused = runBatch({"-S", tls->server.socketPath(), "--account-password=jelszó"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              "parceldb-create: az --account-password értékében csak ékezet nélküli betű, számjegy, szóköz és írásjel "
              "(ASCII) állhat\nRészletek: parceldb-create --help\n");
    EXPECT_EQ(query("SHOW DATABASES LIKE 'parceldb'"), "") << "refused before connecting";
    EXPECT_EQ(query("SELECT COUNT(*) FROM mysql.user WHERE user = 'parceldb'"), "0\n");

    const ProgramResult made = runBatch({"-S", tls->server.socketPath(), "--account-password=S3cret!"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(clientStatus({"-S", tls->server.socketPath(), "-u", "parceldb", "-pS3cret!"}), 0);
    // One character short must fail; otherwise the login above could succeed with a truncated
    // password or with none required.
    EXPECT_NE(clientStatus({"-S", tls->server.socketPath(), "-u", "parceldb", "-pS3cret"}), 0);
}

}  // namespace
