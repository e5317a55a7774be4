/*
 * Installs one handler for several signals and remembers each action it replaced, so that
 * destruction restores exactly those.
 */
#include "creation/signal_handlers.h"

namespace parceldb {

SignalHandlers::SignalHandlers(std::span<const int> caught, void (*handler)(int), Reads reads,
                               Taking taking) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : caught) sigaddset(&action.sa_mask, signal);
    action.sa_flags = reads == Reads::resumed ? SA_RESTART : 0;
    for (int signal : caught) {
        struct sigaction previous {};
        // With a null new action this only reads the current one, so whereUsual can skip a signal,
        // one set to SIG_IGN for instance, without touching it.
        if (sigaction(signal, nullptr, &previous) != 0) continue;
        if (taking == Taking::whereUsual && previous.sa_handler != SIG_DFL) continue;
        if (sigaction(signal, &action, nullptr) == 0) previous_.emplace_back(signal, previous);
    }
}

SignalHandlers::~SignalHandlers() {
    for (const auto& [signal, previous] : previous_) sigaction(signal, &previous, nullptr);
}

}  // namespace parceldb
