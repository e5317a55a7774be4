#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "connection/statement.h"
#include "creation/schema_statements.h"

namespace parceldb {

// One statement of the creation run. `finishesTable` is the table step
// (1..11) whose progress line is marked once the statement has run, or 0;
// `table` names the table the statement drops, creates or fills, if any;
// `changesGrants` marks the statement that writes the server's grant tables;
// `dropsTable` marks the eleven drops.
struct SequenceStep {
    Statement statement;
    std::size_t finishesTable;
    std::string_view table;
    bool changesGrants = false;
    bool dropsTable = false;
};

// The 36 statements in the order they are sent: `grant` (the account's),
// database, USE, eleven drops, USE, then each table's definition and seed row.
std::vector<SequenceStep> creationSequence(Statement grant);

// The text each progress line shows once its table is done, step 1 first.
extern const std::array<std::string_view, kTableCount> kProgressCaptions;

inline constexpr std::string_view kCompletionMessage = "A létrehozás befejeződött. ";

}  // namespace parceldb
