#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace parceldb::cli {

// One line on a terminal that is rewritten in place ("\r", the text cut to
// the terminal's width, erase to the end of the line): how far a long wait
// or piece of work is. Where the stream is not a terminal (a pipe, a log)
// nothing is ever written. Any thread may call it.
class StatusLine {
public:
    explicit StatusLine(std::FILE* stream);
    ~StatusLine() { clear(); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    bool active() const { return active_; }
    void show(std::string_view text);
    // Removes the line, as before anything else is written to the terminal.
    void clear();
    // Runs `write` (which writes to the same terminal) with the line out of
    // its way; the line comes back at the next show().
    template <typename Write>
    void writeAround(Write&& write) {
        const std::lock_guard lock(guard_);
        clearLocked();
        write();
    }

private:
    void clearLocked();

    std::FILE* stream_;
    bool active_;
    std::mutex guard_;
    std::string shown_;
};

}  // namespace parceldb::cli
