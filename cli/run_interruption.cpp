#include "cli/run_interruption.h"

#include "creation/backup_file.h"
#include "creation/session.h"

namespace parceldb::cli {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

constexpr int kStoppingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first signal asks for the stop; the second ends the program as the
// signal does, once the backup's temporary file is gone.
void requestStop(int signal) {
    if (stopSignal == 0) {
        stopSignal = signal;
        return;
    }
    removeTemporaryBackupFile();
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    for (int stopping : kStoppingSignals) sigaction(stopping, &usual, nullptr);
    raise(signal);
}

void throwIfStopped() {
    if (stopSignal != 0) throw RunInterrupted{stopSignal};
}

}  // namespace

StopOnSignal::StopOnSignal() {
    stopSignal = 0;
    // The statement in progress goes on: a read from the server is resumed.
    handlers_.emplace(kStoppingSignals, requestStop, SignalHandlers::Reads::resumed);
}

int StopOnSignal::requested() { return stopSignal; }

StoppingExecutor::Stops stopsOnSignal() { return {throwIfStopped, kReleaseRunLock, true}; }

}  // namespace parceldb::cli
