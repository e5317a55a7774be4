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

void throwIfStopped(Statement lines = {}) {
    if (stopSignal != 0 && lines.data() != kReleaseRunLock.data()) throw RunInterrupted{stopSignal};
}

}  // namespace

StopOnSignal::StopOnSignal() {
    stopSignal = 0;
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    for (int stopping : kStoppingSignals) sigaddset(&stop.sa_mask, stopping);
    // The statement in progress goes on: a read from the server is resumed.
    stop.sa_flags = SA_RESTART;
    sigaction(SIGINT, &stop, &previousInterrupt_);
    sigaction(SIGTERM, &stop, &previousTerminate_);
    sigaction(SIGHUP, &stop, &previousHangUp_);
}

StopOnSignal::~StopOnSignal() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    sigaction(SIGHUP, &previousHangUp_, nullptr);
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

void StoppingExecutor::selectRows(Statement lines, const RowHandler& eachRow) {
    throwIfStopped(lines);
    ForwardingExecutor::selectRows(lines, [&eachRow](ResultRow row) {
        throwIfStopped();
        eachRow(row);
    });
}

}  // namespace parceldb::cli
