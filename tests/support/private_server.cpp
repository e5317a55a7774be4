/*
 * Drives a MariaDB server by building shell command lines and running them through popen.
 * Starting, stopping, killing and finding the socket go through the script, while SQL and dumps go
 * through the client programs, which need the socket path first. All of these reach
 * commandOutput(), which turns a nonzero exit status into an exception.
 */
#include "support/private_server.h"

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace parceldb::testing {

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Inside single quotes only the quote itself is special, so it closes the string, adds an escaped
// quote and reopens: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

int commandStatus(const std::string& command, std::string& output) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    output.clear();
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
    // release() gives up ownership so the pipe is closed once, here, where the status is needed;
    // the deleter covers an exception while reading.
    const int status = pclose(pipe.release());
    if (!WIFEXITED(status)) throw std::runtime_error("command did not exit normally: " + command);
    return WEXITSTATUS(status);
}

std::string commandOutput(const std::string& command) {
    std::string output;
    const int status = commandStatus(command, output);
    if (status != 0) throw std::runtime_error("command failed (" + std::to_string(status) + "): " + command);
    return output;
}

std::string loginName() {
    const passwd* entry = getpwuid(geteuid());
    if (!entry) throw std::runtime_error("this process's user has no name");
    return entry->pw_name;
}

PrivateServer::PrivateServer(std::string directory) : directory_(std::move(directory)) {}

std::string PrivateServer::script(const std::string& command, const std::string& options) const {
    // `options` stays unquoted so that it can carry several words; callers quote what needs it.
    return commandOutput(shellQuoted(PARCELDB_SOURCE_DIR "/scripts/private-server") + " " + command + " " +
                         shellQuoted(directory_) + " " + options + " 2>&1");
}

void PrivateServer::start(const std::string& extraOptions) { script("start", extraOptions); }
void PrivateServer::stop() { script("stop"); }
void PrivateServer::kill() { script("kill"); }

std::string PrivateServer::socketPath() const {
    // The trailing newline must go, since quoting would make it part of the path. An empty answer
    // is not kept, so the next call asks again.
    if (socketPath_.empty()) {
        socketPath_ = script("socket");
        while (!socketPath_.empty() && socketPath_.back() == '\n') socketPath_.pop_back();
    }
    return socketPath_;
}

std::string PrivateServer::clientOptions() const {
    // --no-defaults must stay first, as the client programs accept it only there.
    return " --no-defaults --user=" + shellQuoted(loginName()) + " --socket=" + shellQuoted(socketPath());
}

std::string PrivateServer::clientCommand() const { return "mariadb" + clientOptions(); }

// Read afresh on each call, because a restart changes the id.
int PrivateServer::processId() const { return std::stoi(commandOutput("cat " + shellQuoted(directory_ + "/mysqld.pid"))); }

std::string PrivateServer::query(const std::string& sql) const {
    return commandOutput(clientCommand() + " --batch --raw --skip-column-names -e " + shellQuoted(sql));
}

std::string PrivateServer::dumpParceldb() const {
    return commandOutput("mariadb-dump" + clientOptions() + " --skip-dump-date --skip-comments parceldb");
}

PrivateServer& sharedServer() {
    // Built on the first call; if the variable is unset, the throw leaves it unbuilt and a later
    // call tries again.
    static PrivateServer server([] {
        const char* directory = std::getenv("PARCELDB_TEST_SERVER_DIR");
        if (!directory) throw std::runtime_error("PARCELDB_TEST_SERVER_DIR is not set");
        return std::string(directory);
    }());
    return server;
}

}  // namespace parceldb::testing
