// A recording stand-in for the MySQL/MariaDB client library. The tests load
// it through the program's own loader and read back every call it received.
#include <mysql.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Failure {
    unsigned int number = 0;
    std::string text;
};

// Everything a test can set or read back, in one object so that a reset is a single assignment. It
// is shared by the standin_ functions, which the tests call, and the mysql_ functions, which the
// program calls.
struct StandInState {
    std::vector<std::string> calls;
    std::vector<std::string> queries;
    bool failConnect = false;
    Failure connectFailure;
    long failingQuery = -1;  // index into queries, 0-based
    Failure queryFailure;
    // What mysql_errno and mysql_error report. Connecting, querying and pinging each set it anew,
    // so an earlier failure does not linger.
    Failure current;
    bool returnsRows = false;
    bool pingFails = false;
    std::string selectAnswer = "1";  // what every SELECT returns in its one row
    bool selectAnswersNull = false;
};

StandInState state;
MYSQL handle;
MYSQL_RES result;
char* answerRow[1];

// A prefix test that is exact about case and the space: SHOW or a lower-case select does not
// count.
bool isSelect(const std::string& query) { return query.rfind("SELECT ", 0) == 0; }

// The quotes tell an empty string, logged as '', from a null pointer, logged as null.
std::string shown(const char* text) { return text ? "'" + std::string(text) + "'" : "null"; }

}  // namespace

extern "C" {

void standin_reset() { state = StandInState{}; }
void standin_fail_connect(unsigned int number, const char* text) {
    state.failConnect = true;
    state.connectFailure = {number, text};
}
void standin_fail_query(long index, unsigned int number, const char* text) {
    state.failingQuery = index;
    state.queryFailure = {number, text};
}
void standin_return_rows(int on) { state.returnsRows = on != 0; }
void standin_fail_ping(int on) { state.pingFails = on != 0; }
// `value` null: every SELECT returns NULL.
void standin_answer_selects(const char* value) {
    // The flag carries the null, since a std::string cannot; the text is emptied along with it.
    state.selectAnswersNull = value == nullptr;
    state.selectAnswer = value ? value : "";
}
size_t standin_call_count() { return state.calls.size(); }
const char* standin_call(size_t index) { return state.calls.at(index).c_str(); }
size_t standin_query_count() { return state.queries.size(); }
const char* standin_query(size_t index) { return state.queries.at(index).c_str(); }

MYSQL* STDCALL mysql_init(MYSQL* existing) {
    state.calls.push_back(std::string("mysql_init ") + (existing ? "handle" : "null"));
    return &handle;
}

int STDCALL mysql_options(MYSQL*, enum mysql_option option, const void* value) {
    std::string call = "mysql_options ";
    // The type behind `value` depends on the option, so it is read only for the options listed
    // here; others are logged by number alone.
    if (option == MYSQL_OPT_CONNECT_TIMEOUT) {
        call += "MYSQL_OPT_CONNECT_TIMEOUT " + std::to_string(*static_cast<const unsigned int*>(value));
    } else if (option == MYSQL_OPT_READ_TIMEOUT) {
        call += "MYSQL_OPT_READ_TIMEOUT " + std::to_string(*static_cast<const unsigned int*>(value));
    } else if (option == MYSQL_OPT_WRITE_TIMEOUT) {
        call += "MYSQL_OPT_WRITE_TIMEOUT " + std::to_string(*static_cast<const unsigned int*>(value));
    } else if (option == MYSQL_SET_CHARSET_NAME) {
        call += "MYSQL_SET_CHARSET_NAME " + shown(static_cast<const char*>(value));
    } else {
        call += std::to_string(static_cast<int>(option));
    }
    state.calls.push_back(call);
    return 0;
}

MYSQL* STDCALL mysql_real_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd,
                                  const char* db, unsigned int port, const char* unix_socket,
                                  unsigned long clientflag) {
    state.calls.push_back("mysql_real_connect " + shown(host) + " " + shown(user) + " " + shown(passwd) + " " +
                          shown(db) + " " + std::to_string(port) + " " + shown(unix_socket) + " " +
                          std::to_string(clientflag));
    state.current = {};
    if (state.failConnect) {
        state.current = state.connectFailure;
        return nullptr;
    }
    // Success hands back the caller's own handle, as the real library does.
    return mysql;
}

int STDCALL mysql_query(MYSQL*, const char* query) {
    state.calls.push_back("mysql_query");
    state.current = {};
    state.queries.push_back(query);
    // The query is already in the list, so its index is the size minus one: with failingQuery 2,
    // the third query fails and the ones after it succeed. The default of -1 matches none.
    if (static_cast<long>(state.queries.size()) - 1 == state.failingQuery) {
        state.current = state.queryFailure;
        return 1;
    }
    return 0;
}

unsigned int STDCALL mysql_errno(MYSQL*) {
    state.calls.push_back("mysql_errno");
    return state.current.number;
}

const char* STDCALL mysql_error(MYSQL*) {
    state.calls.push_back("mysql_error");
    return state.current.text.c_str();
}

void STDCALL mysql_close(MYSQL*) { state.calls.push_back("mysql_close"); }

unsigned int STDCALL mysql_field_count(MYSQL*) {
    state.calls.push_back("mysql_field_count");
    // Zero tells the program that the statement has no result set to fetch. returnsRows forces 1
    // for statements that are not SELECTs.
    return state.returnsRows || (!state.queries.empty() && isSelect(state.queries.back())) ? 1 : 0;
}

MYSQL_RES* STDCALL mysql_store_result(MYSQL*) {
    state.calls.push_back("mysql_store_result");
    return &result;
}

void STDCALL mysql_free_result(MYSQL_RES*) { state.calls.push_back("mysql_free_result"); }

MYSQL_ROW STDCALL mysql_fetch_row(MYSQL_RES*) {
    state.calls.push_back("mysql_fetch_row");
    // Each fetch returns the same single row, with no null to mark the end. The row points into
    // `state`, so it holds only until the answer is changed or reset.
    answerRow[0] = state.selectAnswersNull ? nullptr : state.selectAnswer.data();
    return answerRow;
}

MYSQL_RES* STDCALL mysql_use_result(MYSQL*) {
    state.calls.push_back("mysql_use_result");
    return &result;
}

unsigned long* STDCALL mysql_fetch_lengths(MYSQL_RES*) {
    static unsigned long lengths[1];
    // Measures the row fetched last, so mysql_fetch_row has to come first; a NULL value has length
    // 0.
    lengths[0] = answerRow[0] ? std::strlen(answerRow[0]) : 0;
    return lengths;
}

unsigned int STDCALL mysql_num_fields(MYSQL_RES*) { return 1; }

// Not a call the tests follow: it only describes the connection.
char* STDCALL mysql_get_host_info(MYSQL*) {
    static char description[] = "Localhost via UNIX socket";
    return description;
}

int STDCALL mysql_ping(MYSQL*) {
    state.calls.push_back("mysql_ping");
    // 2006 is the client library's own number for a server that has gone away, so the program can
    // react to it as to a real loss.
    state.current = state.pingFails ? Failure{2006, "Server has gone away"} : Failure{};
    return state.pingFails ? 1 : 0;
}

}  // extern "C"
