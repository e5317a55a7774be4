#include "cli/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace parceldb::cli {
namespace {

// The terminal's width in columns, else 80.
std::size_t columns(int descriptor) {
    winsize size{};
    if (ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// Where each UTF-8 character of `text` begins.
std::vector<std::size_t> characterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
    }
    return starts;
}

// Fewer characters than `width`, so that the terminal does not wrap: a text
// too long keeps its start and its end (where the count is), with „…” between.
std::string fitted(std::string_view text, std::size_t width) {
    constexpr std::size_t kKeptEnd = 20;
    const std::vector<std::size_t> starts = characterStarts(text);
    if (starts.size() < width) return std::string(text);
    if (width <= kKeptEnd + 2) return std::string(text.substr(0, starts[width - 1]));
    const std::size_t head = width - 1 - kKeptEnd - 1;
    return std::string(text.substr(0, starts[head])) + "…" + std::string(text.substr(starts[starts.size() - kKeptEnd]));
}

bool isTerminal(std::FILE* stream) {
    const char* term = std::getenv("TERM");
    return isatty(fileno(stream)) == 1 && !(term && std::strcmp(term, "dumb") == 0);
}

}  // namespace

StatusLine::StatusLine(std::FILE* stream) : stream_(stream), active_(isTerminal(stream)) {}

void StatusLine::show(std::string_view text) {
    if (!active_) return;
    const std::lock_guard lock(guard_);
    const std::string line = fitted(text, columns(fileno(stream_)));
    if (line == shown_) return;
    std::fputs(("\r\033[K" + line).c_str(), stream_);
    std::fflush(stream_);
    shown_ = line;
}

void StatusLine::clear() {
    if (!active_) return;
    const std::lock_guard lock(guard_);
    clearLocked();
}

void StatusLine::clearLocked() {
    if (!active_ || shown_.empty()) return;
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
    shown_.clear();
}

}  // namespace parceldb::cli
