#include "cli/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "creation/signal_handlers.h"

namespace parceldb::cli {
namespace {

// The terminal settings to put back should a signal end the program during a
// prompt; read by the signal handler only.
struct SavedTerminal {
    volatile std::sig_atomic_t saved = 0;
    int descriptor = -1;
    termios settings{};
};
SavedTerminal savedTerminal;

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void endAtSignal(int signal) {
    int lineEnd = STDERR_FILENO;
    if (savedTerminal.saved) {
        // Whatever part of the secret is still unread goes too: the shell
        // must not read it as its next command.
        tcsetattr(savedTerminal.descriptor, TCSAFLUSH, &savedTerminal.settings);
        lineEnd = savedTerminal.descriptor;
    }
    // The shell's prompt then starts on a line of its own.
    [[maybe_unused]] const ssize_t written = ::write(lineEnd, "\n", 1);
    _exit(128 + signal);
}

// While it lives, an interrupt, a termination, a hang-up or a quit ends the
// program with the usual status 128 + signal, the terminal as it was found.
class EndingSignals {
public:
    EndingSignals() : handlers_(kEndingSignals, endAtSignal, SignalHandlers::Reads::interrupted) {}

private:
    SignalHandlers handlers_;
};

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

// Echo stays off while it lives. The signal keys keep working: Ctrl-C
// abandons the prompt rather than becoming part of the secret.
class EchoOff {
public:
    explicit EchoOff(int terminal) : terminal_(terminal), saved_(tcgetattr(terminal, &settings_) == 0) {
        if (!saved_) return;
        savedTerminal.descriptor = terminal;
        savedTerminal.settings = settings_;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        savedTerminal.saved = 1;
        termios quiet = settings_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(terminal_, TCSAFLUSH, &quiet);
    }
    ~EchoOff() {
        if (!saved_) return;
        tcsetattr(terminal_, TCSADRAIN, &settings_);
        savedTerminal.saved = 0;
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

enum class LineEnd { KeepCarriageReturn, DropCarriageReturn };

// One line without its "\n"; nothing at once at the end of input. A secret
// keeps a CR before it, as the client sends it.
std::optional<std::string> readLine(int descriptor, LineEnd end) {
    std::string line;
    char c = 0;
    ssize_t count = 0;
    while ((count = ::read(descriptor, &c, 1)) == 1 && c != '\n') line += c;
    if (count <= 0 && line.empty()) return std::nullopt;
    if (end == LineEnd::DropCarriageReturn && !line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

std::optional<std::string> readSecret(std::string_view prompt) {
    const EndingSignals ending;
    const Descriptor terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (terminal.get() < 0) {
        writeAll(STDERR_FILENO, prompt);
        return readLine(STDIN_FILENO, LineEnd::KeepCarriageReturn);
    }
    std::optional<std::string> secret;
    {
        // Quiet before the prompt shows: what is typed after it must not be
        // echoed, nor thrown away with the typeahead.
        const EchoOff quiet(terminal.get());
        writeAll(terminal.get(), prompt);
        secret = readLine(terminal.get(), LineEnd::KeepCarriageReturn);
    }
    writeAll(terminal.get(), "\n");
    return secret;
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool confirmed(std::string_view question) {
    const EndingSignals ending;
    writeAll(STDERR_FILENO, question);
    const std::optional<std::string> answer = readLine(STDIN_FILENO, LineEnd::DropCarriageReturn);
    return answer == "i" || answer == "I" || answer == "igen" || answer == "Igen" || answer == "IGEN";
}

}  // namespace parceldb::cli
