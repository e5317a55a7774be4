#pragma once

#include <optional>

#include "creation/signal_handlers.h"
#include "creation/stopping_executor.h"

namespace parceldb::cli {

// Ends a batch run that a signal has stopped. Not a DatabaseError: it is not
// explained as the server's failure.
struct RunInterrupted {
    int signal;
};

// While it lives, the first SIGINT, SIGTERM or SIGHUP (a closed terminal or a
// dropped ssh connection) asks the run to stop after the statement in
// progress (which is not interrupted) or, while the backup reads rows, at the
// next row; the next one removes the backup's temporary file and ends the
// program at once, as usual, and the server then frees what the run held.
class StopOnSignal {
public:
    StopOnSignal();

    // The signal that asked for the stop, or 0.
    static int requested();

private:
    std::optional<SignalHandlers> handlers_;
};

// The stops of a batch run's StoppingExecutor: before each statement but the
// release of the run's turn, and at each row of a long read, once a signal
// has asked for it (RunInterrupted).
StoppingExecutor::Stops stopsOnSignal();

}  // namespace parceldb::cli
