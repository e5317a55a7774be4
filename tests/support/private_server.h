#pragma once

#include <string>

namespace parceldb::testing {

// A private MariaDB server of the tests' own, driven through
// scripts/private-server. Each instance has its own folder and socket.
class PrivateServer {
public:
    explicit PrivateServer(std::string directory);

    // Starts it (unless it answers already) with extra mariadbd options.
    void start(const std::string& extraOptions = "");
    void stop();
    // SIGKILL, as a crash would.
    void kill();
    std::string socketPath() const;

    // The mariadb command-line client, logged in with every right, ready for
    // more options. Like every client of the tests it logs in as this
    // process's login, whose account the server was installed with, through
    // the socket.
    std::string clientCommand() const;
    // The server process's id, from its pid file.
    int processId() const;
    // Runs SQL through clientCommand() and returns its batch output
    // (tab-separated rows, no column names). Throws on failure.
    std::string query(const std::string& sql) const;
    // The whole `parceldb` database as mariadb-dump writes it, data included.
    std::string dumpParceldb() const;

private:
    std::string script(const std::string& command, const std::string& options = "") const;
    std::string clientOptions() const;
    std::string directory_;
    mutable std::string socketPath_;  // asked of the script once
};

// The shared server of the test run: its folder comes from the build
// (PARCELDB_TEST_SERVER_DIR), it is started by the ctest fixture and
// the client library finds it through MYSQL_UNIX_PORT.
PrivateServer& sharedServer();

// The name of the login this process runs as: the client library's user
// name when a program gives none, and the account the private servers have.
std::string loginName();

// Runs a shell command and returns its standard output; throws when it fails.
std::string commandOutput(const std::string& command);
// Runs a shell command; returns its exit status and fills `output` with its standard output.
int commandStatus(const std::string& command, std::string& output);
// The whole content of a file, byte for byte ("" when it cannot be read).
std::string fileText(const std::string& path);
// Quotes a word for the shell.
std::string shellQuoted(const std::string& word);

}  // namespace parceldb::testing
