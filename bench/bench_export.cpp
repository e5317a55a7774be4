// The export of kept tables into a script, alone, for scripts/bench: what a
// run does after it has made the new tables, measured as a whole process
// against `mariadb-dump` of the same tables.
//
//   bench_export DATABASE FOLDER NAME TABLE...
//
// Writes FOLDER/NAME (or NAME-2.sql and so on beside an earlier one). The
// server is the client library's local default: set MYSQL_UNIX_PORT.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "connection/connection.h"
#include "connection/query.h"
#include "creation/backup_file.h"
#include "creation/backup_script.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: bench_export DATABASE FOLDER NAME TABLE...\n";
        return 2;
    }
    try {
        const std::vector<std::string> tables(argv + 4, argv + argc);
        parceldb::Connection connection;
        parceldb::Query query(connection);
        parceldb::BackupFile file(argv[2], argv[3]);
        parceldb::writeScript(query, file, argv[1], tables);
        file.commit();
        std::cout << file.path() << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "bench_export: " << error.what() << "\n";
        return 1;
    }
}
