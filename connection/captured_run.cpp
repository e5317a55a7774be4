/*
 * Runs a batch of programs side by side and collects in memory what each one writes and how it
 * ends. runCaptured starts all of them, drain then reads all their pipes together, and only after
 * that are the children reaped one by one. The order matters: a child blocked on a full pipe never
 * exits, so waiting before reading could hang. Descriptors, children and spawn settings sit in
 * owning types, so an exception on the way closes the pipes and kills and reaps the children
 * already started.
 */
#include "connection/captured_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

extern char** environ;

namespace parceldb {
namespace {

// Owns one descriptor, with -1 for none. A move leaves -1 behind, so the descriptor is closed
// once, by its last owner.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return descriptor_; }
    bool open() const { return descriptor_ >= 0; }
    void reset() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_ = -1;
};

struct Pipe {
    FileDescriptor readEnd, writeEnd;
};

// Both ends close on exec: the child gets only what it is given on 1 and 2.
Pipe newPipe() {
    int ends[2];
    // Without the flag, a child started later would inherit the read ends this process still holds
    // for the earlier ones.
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
    return {FileDescriptor(ends[0]), FileDescriptor(ends[1])};
}

// A started child: killed and reaped if it is left before it was waited for.
class Child {
public:
    Child() = default;
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
    Child& operator=(Child&&) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }

    pid_t* slot() { return &pid_; }
    bool started() const { return pid_ > 0; }
    int wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
        }
        // Once reaped, the number may be given to another process, so the destructor must not
        // signal it any more.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    // The child starts with no signal blocked and SIGPIPE as the default,
    // whatever this process has set for itself.
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        // The mask and the default set take effect only with these flags.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

struct Running {
    Child child;
    FileDescriptor output, errors;
};

// Spawns one command and hands the read ends of its pipes to `running`. The write ends held here
// close on return; otherwise drain would never see the end of a pipe, even after the child had
// exited. When the spawn fails all four ends close, so drain finds nothing open for this entry.
void start(const CapturedCommand& command, Running& running, CapturedRun& result) {
    Pipe output = newPipe();
    Pipe errors = newPipe();
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // dup2 leaves close-on-exec off on the copy, so 1 and 2 survive the exec while the original
    // ends do not.
    posix_spawn_file_actions_adddup2(actions.get(), output.writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), errors.writeEnd.get(), STDERR_FILENO);
    SpawnAttributes attributes;
    std::vector<std::string> words{command.program};
    words.insert(words.end(), command.arguments.begin(), command.arguments.end());
    std::vector<char*> argv;
    // argv needs writable strings, hence the copies in `words`; growing `words` after this would
    // leave the pointers dangling.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    result.spawnError =
        ::posix_spawn(running.child.slot(), command.program.c_str(), actions.get(), attributes.get(), argv.data(), environ);
    // The pid is unspecified after a failed spawn; it goes back to -1 so that the destructor does
    // not signal a stranger.
    if (result.spawnError != 0) {
        *running.child.slot() = -1;
        return;
    }
    running.output = std::move(output.readEnd);
    running.errors = std::move(errors.readEnd);
}

// Reads every open pipe until each reaches its end.
void drain(std::vector<Running>& running, std::vector<CapturedRun>& results) {
    while (true) {
        std::vector<pollfd> watched;
        // Runs parallel to `watched`: the same index gives the descriptor to close and the text to
        // extend.
        std::vector<std::pair<FileDescriptor*, std::string*>> targets;
        for (std::size_t index = 0; index < running.size(); ++index) {
            for (auto [descriptor, text] : {std::pair{&running[index].output, &results[index].output},
                                            std::pair{&running[index].errors, &results[index].errors}}) {
                if (!descriptor->open()) continue;
                watched.push_back({descriptor->get(), POLLIN, 0});
                targets.emplace_back(descriptor, text);
            }
        }
        if (watched.empty()) return;
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (std::size_t index = 0; index < watched.size(); ++index) {
            // A hang-up without data passes too: the read then returns 0 and the pipe is closed
            // below, which takes it out of the next round.
            if (watched[index].revents == 0) continue;
            char buffer[4096];
            // One read per ready pipe and round: 10000 bytes waiting in one pipe take three
            // rounds, 4096, 4096 and 1808, and the other pipes get their turn in between.
            const ssize_t count = ::read(watched[index].fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw std::system_error(errno, std::generic_category(), "read");
            if (count == 0) targets[index].first->reset();
            else targets[index].second->append(buffer, static_cast<std::size_t>(count));
        }
    }
}

}  // namespace

std::vector<CapturedRun> runCaptured(const std::vector<CapturedCommand>& commands) {
    std::vector<CapturedRun> results(commands.size());
    std::vector<Running> running(commands.size());
    for (std::size_t index = 0; index < commands.size(); ++index) start(commands[index], running[index], results[index]);
    drain(running, results);
    for (std::size_t index = 0; index < commands.size(); ++index) {
        if (!running[index].child.started()) continue;
        const int status = running[index].child.wait();
        // Exit code 3 gives exited, exitStatus 3 and signal 0; an end by SIGKILL gives not exited,
        // exitStatus 0 and signal 9.
        results[index].exited = WIFEXITED(status);
        results[index].exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
        results[index].signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    return results;
}

}  // namespace parceldb
