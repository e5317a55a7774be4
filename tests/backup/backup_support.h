#pragma once

#include <string>
#include <vector>

#include "program_run.h"
#include "support/private_server.h"

namespace parceldb::testing {

inline const std::string kProgram = PARCELDB_PROGRAM;

// The program against the shared server, named by its socket.
inline ProgramResult runAgainstSharedServer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--no-defaults", "--socket=" + sharedServer().socketPath()});
    return runProgram(kProgram, arguments);
}

// A fresh database as a run makes it, without a backup.
inline void freshDatabase() {
    const ProgramResult result = runAgainstSharedServer({"--batch", "--force", "--no-backup"});
    if (result.status != 0) throw std::runtime_error("the fresh run failed: " + result.err);
}

}  // namespace parceldb::testing
