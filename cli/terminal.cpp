#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace parceldb::cli {
namespace {

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Echo and the signal keys stay off while it lives, as getpass() has them.
class EchoOff {
public:
    explicit EchoOff(int terminal) : terminal_(terminal), saved_(tcgetattr(terminal, &settings_) == 0) {
        if (!saved_) return;
        termios quiet = settings_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
        tcsetattr(terminal_, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (saved_) tcsetattr(terminal_, TCSADRAIN, &settings_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int terminal_;
    termios settings_{};
    bool saved_;
};

void writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// One line without its end; nothing at once at the end of input.
std::optional<std::string> readLine(int descriptor) {
    std::string line;
    char c = 0;
    ssize_t count = 0;
    while ((count = ::read(descriptor, &c, 1)) == 1 && c != '\n') line += c;
    if (count <= 0 && line.empty()) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> readSecret(std::string_view prompt) {
    const Descriptor terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal.get() < 0) {
        writeAll(STDERR_FILENO, prompt);
        return readLine(STDIN_FILENO);
    }
    std::optional<std::string> secret;
    {
        // Quiet before the prompt shows: what is typed after it must not be
        // echoed, nor thrown away with the typeahead.
        const EchoOff quiet(terminal.get());
        writeAll(terminal.get(), prompt);
        secret = readLine(terminal.get());
    }
    writeAll(terminal.get(), "\n");
    return secret;
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool confirmed(std::string_view question) {
    writeAll(STDERR_FILENO, question);
    const std::optional<std::string> answer = readLine(STDIN_FILENO);
    return answer == "i" || answer == "I" || answer == "igen" || answer == "Igen" || answer == "IGEN";
}

}  // namespace parceldb::cli
