#pragma once

#include <csignal>
#include <span>
#include <utility>
#include <vector>

namespace parceldb {

// While it lives, `handler` answers each of `caught`, the others of them
// held back while it runs; each signal's action before it is put back when
// it ends.
class SignalHandlers {
public:
    // Whether a read that the signal interrupts is resumed.
    enum class Reads { resumed, interrupted };
    // Every one of `caught`, or only those whose action is still the usual
    // one (for a handler that must not stand in the way of another's).
    enum class Taking { every, whereUsual };

    SignalHandlers(std::span<const int> caught, void (*handler)(int), Reads reads,
                   Taking taking = Taking::every);
    ~SignalHandlers();
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

private:
    std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace parceldb
