#include "connection/connection.h"

#include <errmsg.h>

#include "connection/database_error.h"
#include "connection/text_encoding.h"

namespace parceldb {
namespace {

constexpr std::string_view kCannotConnect = "Can not connect to SQL server";
constexpr std::string_view kUnknownStatementError = "SQL Error: Unknown error";

// Blanks and control characters at either end go; those inside stay.
std::string_view trimmed(std::string_view text) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool connectionLost(unsigned int errorNumber) {
    return errorNumber == CR_SERVER_GONE_ERROR || errorNumber == CR_SERVER_LOST;
}

}  // namespace

Connection::Connection(std::vector<std::string> libraryNames, const ConnectionSettings& settings)
    : settings_(settings), library_(std::move(libraryNames)), handle_(nullptr, HandleCloser{nullptr}) {}

Connection::~Connection() { close(); }

void Connection::open() {
    if (isOpen()) return;
    const ClientApi& api = library_.load();
    std::unique_ptr<MYSQL, HandleCloser> handle(api.init(nullptr), HandleCloser{api.close});
    if (!handle) throw DatabaseError(0, std::string(kCannotConnect));

    const std::string host(settings_.host), user(settings_.user), password(settings_.password),
        database(settings_.database), characterSet(settings_.characterSet);
    unsigned int connectTimeout = settings_.connectTimeout;
    api.options(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    api.options(handle.get(), MYSQL_SET_CHARSET_NAME, characterSet.c_str());
    if (!api.realConnect(handle.get(), host.c_str(), user.c_str(), password.c_str(), database.c_str(),
                         settings_.port, nullptr, settings_.clientFlags)) {
        throw lastError(handle.get(), kCannotConnect);
    }
    handle_ = std::move(handle);
}

void Connection::close() { handle_.reset(); }

void Connection::send(const std::string& bytes) {
    open();
    const ClientApi& api = library_.load();
    MYSQL* handle = handle_.get();
    if (api.query(handle, bytes.c_str()) != 0) {
        DatabaseError error = lastError(handle, kUnknownStatementError);
        // A lost connection counts as closed, so that the next statement opens it again.
        if (connectionLost(error.errorNumber())) close();
        throw error;
    }
    if (api.fieldCount(handle) == 0) return;
    MYSQL_RES* rows = api.storeResult(handle);
    if (!rows) throw lastError(handle, kUnknownStatementError);
    api.freeResult(rows);
}

DatabaseError Connection::lastError(MYSQL* handle, std::string_view whenUnknown) {
    const ClientApi& api = library_.load();
    const unsigned int number = api.errorNumber(handle);
    const char* rawText = api.errorText(handle);
    const std::string_view text = trimmed(rawText ? std::string_view(rawText) : std::string_view());
    if (number == 0 || text.empty()) return DatabaseError(number, std::string(whenUnknown));
    return DatabaseError(number, "SQL Error: " + windows1250ToUtf8(text));
}

}  // namespace parceldb
