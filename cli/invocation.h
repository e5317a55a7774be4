#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "connection/environment.h"
#include "connection/option_reader.h"
#include "connection/option_precedence.h"
#include "creation/account.h"
#include "creation/backup.h"

namespace parceldb::cli {

enum class Mode { Window, Batch, PrintSql, Check, ListKept, DropKept, Restore, Help, Version, UsageError };

// What the command line, the environment and the option files ask of this run.
struct Invocation {
    Mode mode = Mode::Window;
    std::string usageError;  // one line, for Mode::UsageError
    // No option of a mode without a window (--batch, --print-sql, --help,
    // --version) was given: Mode::Window, or a usage error that the window's
    // user must see as well.
    bool asksForWindow = true;
    ResolvedConnection connection;
    AccountOptions account;
    bool askForAccountPassword = false;  // account.password is still to be filled in
    bool force = false;
    BackupOptions backup;  // no folder with --no-backup
    bool checkAsJson = false;  // --check --format=json
    std::string keptCopy;  // for Mode::DropKept; for Mode::Restore, empty: the newest
    std::optional<std::size_t> keepCopies;  // keep-copies: how many kept copies a completed run leaves
    std::vector<std::string> warnings;  // what the option files' reader warned of
};

// Parses the command line once (hiding passwords in argv) and, unless the
// run is only to show the help or the version, resolves it with the option
// files and the environment. `environment` serves what the program itself
// reads; the option files' reader gets the process's own environment.
Invocation readInvocation(int argc, char** argv, const EnvironmentLookup& environment = processEnvironment);

}  // namespace parceldb::cli
