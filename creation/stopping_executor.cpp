/*
 * Asks throwWhenStopped before handing each call to the wrapped executor; its exception leaves the
 * call unsent.
 */
#include "creation/stopping_executor.h"

namespace parceldb {

void StoppingExecutor::stopBefore(Statement lines) const {
    // Matched by address, not by text, so an equal statement stored elsewhere is still stopped.
    // The empty test keeps the {} from renewIfStale from matching an unset letThrough.
    if (!stops_.letThrough.empty() && lines.data() == stops_.letThrough.data()) return;
    stops_.throwWhenStopped();
}

void StoppingExecutor::renewIfStale() {
    stopBefore({});
    ForwardingExecutor::renewIfStale();
}

void StoppingExecutor::execute(Statement lines) {
    stopBefore(lines);
    ForwardingExecutor::execute(lines);
}

std::optional<std::string> StoppingExecutor::selectValue(Statement lines) {
    stopBefore(lines);
    return ForwardingExecutor::selectValue(lines);
}

void StoppingExecutor::selectRows(Statement lines, const RowHandler& eachRow) {
    stopBefore(lines);
    if (!stops_.betweenRows) return ForwardingExecutor::selectRows(lines, eachRow);
    ForwardingExecutor::selectRows(lines, [this, &eachRow](ResultRow row) {
        stops_.throwWhenStopped();
        eachRow(row);
    });
}

}  // namespace parceldb
