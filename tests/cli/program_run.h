#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace parceldb::testing {

// Changes to the program's environment: a value sets a variable, nothing unsets it.
using Variables = std::map<std::string, std::optional<std::string>>;

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program without a terminal (a session of its own, so not even
// /dev/tty), `input` on its standard input, and collects both outputs.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const Variables& variables = {}, const std::string& input = "");

// The program on a terminal of its own, typed at as a person would.
class TerminalSession {
public:
    TerminalSession(const std::string& program, const std::vector<std::string>& arguments,
                    const Variables& variables = {});
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Reads the screen until `text` has appeared; throws when the program
    // ends first or shows nothing of it for a minute.
    void waitFor(const std::string& text);
    void type(const std::string& text);
    // Reads until the program ends; returns its exit status.
    int finish();
    pid_t pid() const { return pid_; }
    // Whether the terminal echoes what is typed, as its settings stand now.
    bool echoes() const;
    const std::string& screen() const { return screen_; }

private:
    // Reads what is there within `milliseconds`; false at the end of output.
    bool readSome(int milliseconds);

    pid_t pid_ = -1;
    int terminal_ = -1;
    std::string screen_;
};

// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeLoopbackPort();

}  // namespace parceldb::testing
