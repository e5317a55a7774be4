// The creation run through the engine, without a window, for scripts/bench.
//
//   bench_engine --once              one run: open the connection, run, close
//   bench_engine --runs N            N such runs in this process; prints each
//                                    run's wall time in milliseconds, then the median
//   bench_engine --client-script F   writes the 45 statements of a run to F for
//                                    `mariadb --binary-mode --comments`
//   bench_engine --contract-statements F
//                                    writes to F the statements of a run that
//                                    --print-sql writes (no run lock, no look at
//                                    the server), as the program sends them, each
//                                    followed by a NUL byte, for bench_minimal_client
//   bench_engine --statements-hex [--as-client-sends | --contract]
//                                    prints each statement's bytes in hex, one a
//                                    line; with --as-client-sends, less the
//                                    trailing blanks the mariadb client drops;
//                                    with --contract, those of --contract-statements
//                                    as the server's logs keep them, less their
//                                    leading and trailing blanks and semicolons
//   bench_engine --sent-queries TRACE
//                                    prints in hex, one a line, the text of every
//                                    query a process sent through its sockets, read
//                                    from `strace -xx -y -s 1000000 -e trace=write,
//                                    sendto,sendmsg,writev -o TRACE`
//
// The server is the client library's local default: set MYSQL_UNIX_PORT.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "connection/connection.h"
#include "connection/query.h"
#include "creation/creation_run.h"

namespace {

using parceldb::Connection;
using parceldb::CreationProgress;
using parceldb::Query;

// The main window's part of the run, left out: only the statements are measured.
class NoProgress : public CreationProgress {
public:
    void setProgressCaption(std::size_t, std::string_view) override {}
    void showWaitNotice(std::string_view) override {}
    void showTarget(std::string_view) override {}
    void showBackupLocation(std::string_view) override {}
    void showCompletionMessage(std::string_view) override {}
    void closeMainWindow() override {}
};

// What the program does from its connection's opening to the end of the run.
void creationRun() {
    Connection connection;
    connection.open();
    Query query(connection);
    NoProgress progress;
    parceldb::runCreation(query, progress);
}

// Everything a run sends when no other run holds it up: the session's
// settings, the lock, the account, the 36 statements and the release.
std::vector<std::string> statementTexts() {
    const parceldb::AccountStatements account(parceldb::AccountOptions{});
    std::vector<std::string> texts;
    for (parceldb::Statement statement : parceldb::uncontestedRunStatements(account))
        texts.push_back(Query::statementText(statement));
    return texts;
}

// The run's fixed statements, the same as --print-sql writes, in the bytes the program sends.
std::vector<std::string> contractStatementTexts() {
    const parceldb::AccountStatements account(parceldb::AccountOptions{});
    std::vector<std::string> texts;
    for (parceldb::Statement statement : parceldb::runStatementsWithoutLock(account))
        texts.push_back(Query::statementText(statement));
    return texts;
}

void writeContractStatements(const std::string& path) {
    std::string list;
    for (const std::string& text : contractStatementTexts()) {
        if (text.find('\0') != std::string::npos) throw std::runtime_error("a statement holds a NUL byte");
        list += text;
        list += '\0';
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot open " + path + " for writing");
    file << list;
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path);
}

// For `mariadb --binary-mode --comments`: every statement ends in CR LF; in
// binary mode the client keeps each CR, drops each LF and puts an LF after
// every line it adds to the statement, and --comments keeps the leading
// blanks. So the statement's bytes go into the file unchanged, and a line
// holding only the delimiter sends them as one query. The one change the
// client makes on its own is to drop the statement's trailing blanks and
// CR LF before sending it (which the server would drop before parsing
// anyway). The delimiter must occur in no statement, or the client would
// cut the statement there.
constexpr std::string_view kClientDelimiter = "$$";

void writeClientScript(const std::string& path) {
    std::string script = "DELIMITER " + std::string(kClientDelimiter) + "\n";
    for (const std::string& text : statementTexts()) {
        if (text.find(kClientDelimiter) != std::string::npos)
            throw std::runtime_error("a statement contains the client delimiter " +
                                     std::string(kClientDelimiter));
        if (text.size() < 2 || !text.ends_with("\r\n"))
            throw std::runtime_error("a statement does not end with CR LF: " + text);
        script += text;
        script += kClientDelimiter;
        script += "\n";
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot open " + path + " for writing");
    file << script;
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// The mariadb client drops every blank and control character at the end of a
// statement before sending it (the server would ignore them anyway).
std::string withoutTrailingBlanks(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

void printStatementsHex(bool asClientSends) {
    for (const std::string& text : statementTexts())
        std::cout << hex(asClientSends ? withoutTrailingBlanks(text) : text) << '\n';
}

// The server keeps a query's text, in its logs too, without the blanks and
// semicolons around it.
std::string asServerKeeps(std::string text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == ';')) text.pop_back();
    const auto first = std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
    text.erase(text.begin(), first);
    return text;
}

void printContractStatementsHex() {
    for (const std::string& text : contractStatementTexts()) std::cout << hex(asServerKeeps(text)) << '\n';
}

// strace with -xx writes every byte of a string, and of a descriptor's
// annotation, as \xNN.
std::string unescapeHex(std::string_view escaped) {
    std::string bytes;
    while (!escaped.empty()) {
        if (escaped.size() < 4 || escaped[0] != '\\' || escaped[1] != 'x' ||
            !std::isxdigit(static_cast<unsigned char>(escaped[2])) ||
            !std::isxdigit(static_cast<unsigned char>(escaped[3])))
            throw std::runtime_error("not a string traced with -xx: " + std::string(escaped.substr(0, 20)));
        bytes += static_cast<char>(std::stoi(std::string(escaped.substr(2, 2)), nullptr, 16));
        escaped.remove_prefix(4);
    }
    return bytes;
}

// The bytes one traced call wrote to a socket, with its descriptor; nothing
// for calls of other kinds or on other descriptors.
struct SocketWrite {
    int descriptor = -1;
    std::string bytes;
};

std::optional<SocketWrite> socketWrite(std::string_view line) {
    const std::size_t open = line.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view call = line.substr(0, open);
    if (call != "write" && call != "sendto" && call != "sendmsg" && call != "writev") return std::nullopt;
    if (line.find("<unfinished") != std::string_view::npos)
        throw std::runtime_error("trace one process without -f: " + std::string(line));

    SocketWrite write;
    std::size_t pos = open + 1;
    const std::size_t annotationStart = line.find('<', pos);
    const std::size_t annotationEnd = line.find('>', pos);
    if (annotationStart == std::string_view::npos || annotationEnd == std::string_view::npos)
        throw std::runtime_error("trace without -y: " + std::string(line));
    write.descriptor = std::stoi(std::string(line.substr(pos, annotationStart - pos)));
    const std::string annotation =
        unescapeHex(line.substr(annotationStart + 1, annotationEnd - annotationStart - 1));
    if (!annotation.starts_with("socket:")) return std::nullopt;

    pos = annotationEnd + 1;
    const std::size_t result = line.rfind(") = ");
    if (result == std::string_view::npos) throw std::runtime_error("unfinished call: " + std::string(line));
    while (true) {
        const std::size_t quote = line.find('"', pos);
        if (quote == std::string_view::npos || quote > result) break;
        const std::size_t closing = line.find('"', quote + 1);
        if (closing == std::string_view::npos) throw std::runtime_error("unclosed string: " + std::string(line));
        write.bytes += unescapeHex(line.substr(quote + 1, closing - quote - 1));
        if (line.substr(closing + 1).starts_with("..."))
            throw std::runtime_error("string cut short, raise strace -s: " + std::string(line.substr(0, 60)));
        pos = closing + 1;
    }
    const long written = std::stol(std::string(line.substr(result + 4)));
    if (written != static_cast<long>(write.bytes.size()))
        throw std::runtime_error("a partial or failed write: " + std::string(line.substr(0, 60)));
    return write;
}

// Every client packet is a three-byte little-endian length, a sequence
// number and the payload; a command starts a sequence at 0 and its first
// byte says which command it is (3: a query, whose text follows).
void printSentQueries(const std::string& tracePath) {
    std::ifstream trace(tracePath);
    if (!trace) throw std::runtime_error("cannot open " + tracePath);
    std::map<int, std::string> streams;
    for (std::string line; std::getline(trace, line);) {
        if (auto write = socketWrite(line)) streams[write->descriptor] += write->bytes;
    }
    if (trace.bad()) throw std::runtime_error("cannot read " + tracePath);

    constexpr unsigned char kQueryCommand = 3;
    for (const auto& [descriptor, stream] : streams) {
        std::string_view rest = stream;
        while (!rest.empty()) {
            if (rest.size() < 4) throw std::runtime_error("a packet header cut short");
            const std::size_t length = static_cast<unsigned char>(rest[0]) |
                                       static_cast<unsigned char>(rest[1]) << 8 |
                                       static_cast<unsigned char>(rest[2]) << 16;
            const unsigned char sequence = static_cast<unsigned char>(rest[3]);
            if (rest.size() < 4 + length) throw std::runtime_error("a packet cut short");
            const std::string_view payload = rest.substr(4, length);
            if (sequence == 0 && !payload.empty() && static_cast<unsigned char>(payload[0]) == kQueryCommand)
                std::cout << hex(payload.substr(1)) << '\n';
            rest.remove_prefix(4 + length);
        }
    }
}

void timeRuns(int runs) {
    std::vector<double> milliseconds;
    for (int run = 1; run <= runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        creationRun();
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        std::printf("run %d: %.3f ms\n", run, milliseconds.back());
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t middle = milliseconds.size() / 2;
    const double median = milliseconds.size() % 2
                              ? milliseconds[middle]
                              : (milliseconds[middle - 1] + milliseconds[middle]) / 2;
    std::printf("median: %.3f ms\n", median);
}

int usage() {
    std::fputs("usage: bench_engine --once | --runs N | --client-script FILE | --contract-statements FILE\n"
               "       | --statements-hex [--as-client-sends | --contract] | --sent-queries TRACE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        if (args.size() == 1 && args[0] == "--once") {
            creationRun();
        } else if (args.size() == 2 && args[0] == "--runs") {
            const int runs = std::stoi(std::string(args[1]));
            if (runs < 1) return usage();
            timeRuns(runs);
        } else if (args.size() == 2 && args[0] == "--client-script") {
            writeClientScript(std::string(args[1]));
        } else if (args.size() == 2 && args[0] == "--contract-statements") {
            writeContractStatements(std::string(args[1]));
        } else if (args.size() == 2 && args[0] == "--statements-hex" && args[1] == "--contract") {
            printContractStatementsHex();
        } else if (args.size() == 1 && args[0] == "--statements-hex") {
            printStatementsHex(false);
        } else if (args.size() == 2 && args[0] == "--statements-hex" && args[1] == "--as-client-sends") {
            printStatementsHex(true);
        } else if (args.size() == 2 && args[0] == "--sent-queries") {
            printSentQueries(std::string(args[1]));
        } else {
            return usage();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_engine: %s\n", error.what());
        return 1;
    }
    return 0;
}
