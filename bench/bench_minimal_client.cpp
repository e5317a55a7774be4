// The smallest client of the MariaDB client library that makes the database:
// the yardstick for the window's run in scripts/bench.
//
//   bench_minimal_client SOCKET LOGIN STATEMENTS
//
// Connects through SOCKET as LOGIN in cp1250 (as the program connects: no
// option file, no start database), then sends every statement of the file
// STATEMENTS (each followed by a NUL byte, as `bench_engine
// --contract-statements` writes them), one query each, and reads each result
// whole. Prints its connection's id, then the microseconds from the first
// statement sent to the last result read. The first failing statement ends
// it with the server's text and status 1.
#include <mysql.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ConnectionCloser {
    void operator()(MYSQL* connection) const { mysql_close(connection); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool readStatements(const char* path, std::vector<std::string>& statements) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        std::fprintf(stderr, "bench_minimal_client: %s: %s\n", path, std::strerror(errno));
        return false;
    }
    std::string statement;
    for (int byte; (byte = std::fgetc(file.get())) != EOF;) {
        if (byte != '\0') {
            statement += static_cast<char>(byte);
        } else {
            statements.push_back(statement);
            statement.clear();
        }
    }
    if (std::ferror(file.get()) || !statement.empty() || statements.empty()) {
        std::fprintf(stderr, "bench_minimal_client: %s: not a list of NUL-ended statements\n", path);
        return false;
    }
    return true;
}

long long microsecondsBetween(const timespec& start, const timespec& end) {
    return (end.tv_sec - start.tv_sec) * 1000000LL + (end.tv_nsec - start.tv_nsec) / 1000;
}

int failed(MYSQL* connection, const char* what) {
    std::fprintf(stderr, "bench_minimal_client: %s: %s\n", what, mysql_error(connection));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fputs("usage: bench_minimal_client SOCKET LOGIN STATEMENTS\n", stderr);
        return 2;
    }
    std::vector<std::string> statements;
    if (!readStatements(argv[3], statements)) return 1;

    const std::unique_ptr<MYSQL, ConnectionCloser> connection(mysql_init(nullptr));
    if (!connection) {
        std::fputs("bench_minimal_client: out of memory\n", stderr);
        return 1;
    }
    mysql_options(connection.get(), MYSQL_SET_CHARSET_NAME, "cp1250");
    if (!mysql_real_connect(connection.get(), nullptr, argv[2], nullptr, nullptr, 0, argv[1], 0))
        return failed(connection.get(), "connect");

    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (const std::string& statement : statements) {
        if (mysql_real_query(connection.get(), statement.data(), statement.size()) != 0)
            return failed(connection.get(), statement.c_str());
        if (mysql_field_count(connection.get()) != 0) {
            MYSQL_RES* rows = mysql_store_result(connection.get());
            if (!rows) return failed(connection.get(), statement.c_str());
            mysql_free_result(rows);
        }
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    std::printf("%lu\n%lld\n", mysql_thread_id(connection.get()), microsecondsBetween(start, end));
    return 0;
}
