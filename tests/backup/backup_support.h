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

// The program as a login with every right on parceldb.* and none to create
// another database (but CREATE USER, for the application's account): a run
// keeps the tables in a file instead of a kept database.
inline ProgramResult runAsFileKeepingLogin(std::vector<std::string> arguments) {
    sharedServer().query("CREATE USER IF NOT EXISTS parceldb_fajl@localhost IDENTIFIED BY 'Fajl1'; "
                         "GRANT ALL ON parceldb.* TO parceldb_fajl@localhost WITH GRANT OPTION; "
                         "GRANT CREATE USER ON *.* TO parceldb_fajl@localhost");
    arguments.insert(arguments.begin(), {"--user=parceldb_fajl", "--password=Fajl1"});
    return runAgainstSharedServer(arguments);
}

// The kept databases on the shared server, oldest first.
inline std::vector<std::string> keptDatabases() {
    std::vector<std::string> names;
    const std::string listed = sharedServer().query(
        "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'parceldb\\_kept\\_%' "
        "ORDER BY SCHEMA_NAME");
    for (std::size_t at = 0; at < listed.size();) {
        const std::size_t end = listed.find('\n', at);
        names.push_back(listed.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

inline void dropKeptDatabases() {
    for (const std::string& name : keptDatabases()) sharedServer().query("DROP DATABASE `" + name + "`");
}

// A fresh database as a run makes it, without a backup, and no kept database.
inline void freshDatabase() {
    dropKeptDatabases();
    const ProgramResult result = runAgainstSharedServer({"--batch", "--force", "--no-backup"});
    if (result.status != 0) throw std::runtime_error("the fresh run failed: " + result.err);
}

}  // namespace parceldb::testing
