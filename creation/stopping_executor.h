#pragma once

#include <functional>

#include "connection/statement.h"

namespace parceldb {

// Ends a run that was asked to stop before its next statement, without
// interrupting the one in progress.
class StoppingExecutor : public ForwardingExecutor {
public:
    struct Stops {
        // Throws what ends the run, once it is to stop.
        std::function<void()> throwWhenStopped;
        // Goes out all the same: the release of the run's turn, so that another
        // run need not wait for the connection to close.
        Statement letThrough{};
        // A long read also stops at its next row.
        bool betweenRows = false;
    };

    StoppingExecutor(StatementExecutor& inner, Stops stops) : ForwardingExecutor(inner), stops_(std::move(stops)) {}
    void renewIfStale() override;
    void execute(Statement lines) override;
    std::optional<std::string> selectValue(Statement lines) override;
    void selectRows(Statement lines, const RowHandler& eachRow) override;

private:
    void stopBefore(Statement lines) const;

    Stops stops_;
};

}  // namespace parceldb
