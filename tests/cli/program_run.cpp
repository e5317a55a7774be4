/*
 * Starts a program as a child process and hands its output and exit status to a test, either over
 * three pipes or on a pseudo-terminal that the test can type at. Both ways fork and meet in
 * execute, which changes the child's environment and replaces the child, and both collect the
 * status through exitStatus once the output has ended. Output is read through poll with a limit on
 * each wait, so the shared deadline is checked even while the program is silent. Trouble in
 * running the program is thrown as an exception, while the program's own failure is just a status.
 */
#include "program_run.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace parceldb::testing {
namespace {

// A deadline against a hung program, not a measure of its speed.
constexpr auto kHangDeadline = std::chrono::seconds(60);

[[noreturn]] void execute(const std::string& program, const std::vector<std::string>& arguments,
                          const Variables& variables) {
    // This runs in the child, so the test process keeps its own environment. An empty optional
    // removes the variable, which is not the same as setting it to "".
    for (const auto& [name, value] : variables) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv failed. _exit skips the exit handlers and the stdio buffers copied from
    // the test process, which exit would run and flush a second time.
    _exit(127);
}

int exitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // Death by a signal is thrown, not returned: a test that sees 143 knows that the program
    // itself exited with 143.
    if (!WIFEXITED(status)) throw std::runtime_error("the program did not exit normally");
    return WEXITSTATUS(status);
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const Variables& variables, const std::string& input) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setsid();
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The originals must go: a child still holding in[1] would never see the end of its own
        // standard input.
        for (int descriptor : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(descriptor);
        execute(program, arguments, variables);
    }
    // The parent gives up the child's ends. While it held out[1] or err[1], the reads below would
    // never reach the end of output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // A program that exits without reading its input would otherwise end the test process by
    // SIGPIPE; now the write just fails.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const ssize_t written = write(in[1], input.data(), input.size());
    close(in[1]);

    ProgramResult result;
    pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&result.out, &result.err};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    while (open > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            throw std::runtime_error("the program hung; its output so far:\n" + result.out + result.err);
        }
        if (poll(streams, 2, 1000) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // poll ignores a negative descriptor, so -1 marks a finished stream. A closed pipe may
            // report POLLHUP alone, and the read then returns 0.
            if (streams[i].fd < 0 || !(streams[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t count = read(streams[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(count));
            } else {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    result.status = exitStatus(pid);
    return result;
}

TerminalSession::TerminalSession(const std::string& program, const std::vector<std::string>& arguments,
                                 const Variables& variables) {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) execute(program, arguments, variables);
}

TerminalSession::~TerminalSession() {
    // finish sets pid_ to -1 after reaping, so a number that may by then belong to another process
    // is not signalled.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
}

bool TerminalSession::readSome(int milliseconds) {
    pollfd stream{terminal_, POLLIN, 0};
    // A timeout is not the end of output: true sends the caller back to its deadline check.
    if (poll(&stream, 1, milliseconds) <= 0) return true;
    char buffer[4096];
    const ssize_t count = read(terminal_, buffer, sizeof buffer);
    if (count <= 0) return false;  // EIO once the program has closed the terminal
    screen_.append(buffer, static_cast<std::size_t>(count));
    return true;
}

void TerminalSession::waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    // The search covers the screen from its start, so text shown before the call counts too.
    while (screen_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("never shown: " + text);
        if (!readSome(1000)) throw std::runtime_error("ended without showing: " + text + "\nscreen:\n" + screen_);
    }
}

bool TerminalSession::echoes() const {
    termios settings{};
    if (tcgetattr(terminal_, &settings) != 0) throw std::runtime_error("cannot read the terminal's settings");
    return (settings.c_lflag & ECHO) != 0;
}

void TerminalSession::type(const std::string& text) {
    if (write(terminal_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot type on the terminal");
    }
}

int TerminalSession::finish() {
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    while (readSome(1000)) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the program hung on its terminal; the screen so far:\n" + screen_);
        }
    }
    const int status = exitStatus(pid_);
    pid_ = -1;
    return status;
}

int freeLoopbackPort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose, and getsockname tells which port it chose.
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("no free loopback port");
    }
    close(probe);
    return ntohs(address.sin_port);
}

}  // namespace parceldb::testing
