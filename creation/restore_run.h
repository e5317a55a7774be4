#pragma once

#include <optional>
#include <string>
#include <vector>

#include "connection/statement.h"
#include "creation/creation_run.h"

namespace parceldb {

// What a restore would do: which kept copy comes back, with which of its
// tables, and which of the eleven tables of parceldb go into a new kept copy.
struct RestorePlan {
    std::string kept;
    std::vector<std::string> comingBack;  // in creation order
    std::vector<std::string> current;     // in creation order
};

// Reads only. The plan for putting back the kept copy `name`, or the newest
// one when no name is given. Throws DatabaseError (error number 0), with
// nothing changed, when `name` is not a kept copy of the program, when there
// is none, and when a table of parceldb or of the copy cannot move exactly
// (a view, a MERGE table).
RestorePlan planRestore(StatementExecutor& executor, const std::optional<std::string>& name);
// What the question before a restore names: what is set aside, what comes back.
std::string restorePlanText(const RestorePlan& plan);
// What the restore says once done.
std::string restoredText(const RestorePlan& plan, const std::optional<std::string>& setAsideIn);
inline constexpr std::string_view kRestoreCompletionMessage = "A visszaállítás befejeződött.";

// Puts a kept copy back, as a run changes the server: the same session,
// the same turn among runs (and across a Galera cluster), the same line
// naming the server and the same refusal of a read-only server; the
// front-end is asked (beforeFirstChange) before anything changes. The
// tables of parceldb then go into a new kept copy and the kept ones come
// back in one step (swapWithKeptCopy), so that a restore is undone by
// another. Where they went and what came back go to showBackupLocation.
RunOutcome runRestore(StatementExecutor& executor, CreationProgress& progress, const std::optional<std::string>& name);

}  // namespace parceldb
