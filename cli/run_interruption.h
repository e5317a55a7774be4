#pragma once

#include <csignal>

#include "connection/statement.h"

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
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // The signal that asked for the stop, or 0.
    static int requested();

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
    struct sigaction previousHangUp_ {};
};

// Throws RunInterrupted before each statement once a stop is requested, but
// lets the release of the run's turn through, so that another run need not
// wait for this program's connection to close.
class StoppingExecutor : public ForwardingExecutor {
public:
    using ForwardingExecutor::ForwardingExecutor;
    void renewIfStale() override;
    void execute(Statement lines) override;
    std::optional<std::string> selectValue(Statement lines) override;
    void selectRows(Statement lines, const RowHandler& eachRow) override;
};

}  // namespace parceldb::cli
