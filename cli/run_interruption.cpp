#include "cli/run_interruption.h"

#include "creation/session.h"

namespace parceldb::cli {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void requestStop(int signal) {
    stopSignal = signal;
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(SIGINT, &usual, nullptr);
    sigaction(SIGTERM, &usual, nullptr);
}

void throwIfStopped(Statement lines = {}) {
    if (stopSignal != 0 && lines.data() != kReleaseRunLock.data()) throw RunInterrupted{stopSignal};
}

}  // namespace

StopOnSignal::StopOnSignal() {
    stopSignal = 0;
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    sigaddset(&stop.sa_mask, SIGINT);
    sigaddset(&stop.sa_mask, SIGTERM);
    // The statement in progress goes on: a read from the server is resumed.
    stop.sa_flags = SA_RESTART;
    sigaction(SIGINT, &stop, &previousInterrupt_);
    sigaction(SIGTERM, &stop, &previousTerminate_);
}

StopOnSignal::~StopOnSignal() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
}

int StopOnSignal::requested() { return stopSignal; }

void StoppingExecutor::renewIfStale() {
    throwIfStopped();
    ForwardingExecutor::renewIfStale();
}

void StoppingExecutor::execute(Statement lines) {
    throwIfStopped(lines);
    ForwardingExecutor::execute(lines);
}

std::optional<std::string> StoppingExecutor::selectValue(Statement lines) {
    throwIfStopped(lines);
    return ForwardingExecutor::selectValue(lines);
}

}  // namespace parceldb::cli
