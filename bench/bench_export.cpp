// The export of kept tables into a script, alone, for scripts/bench: what a
// run does after it has made the new tables, measured as a whole process
// against `mariadb-dump` of the same tables.
//
//   bench_export DATABASE FOLDER NAME TABLE...
//
// Writes FOLDER/NAME (or NAME-2.sql and so on beside an earlier one). The
// server is the client library's local default: set MYSQL_UNIX_PORT.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "connection/connection.h"
#include "connection/query.h"
#include "creation/backup_file.h"
#include "creation/backup_script.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: bench_export DATABASE FOLDER NAME TABLE...\n", stderr);
        return 2;
    }
    try {
        const std::vector<std::string> tables(argv + 4, argv + argc);
        parceldb::Connection connection;
        parceldb::Query query(connection);
        parceldb::BackupFile file(argv[2], argv[3]);
        parceldb::writeScript(query, file, argv[1], tables);
        file.commit();
        std::printf("%s\n", file.path().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_export: %s\n", error.what());
        return 1;
    }
}
