/*
 * Keeps one session with the database server and sends statements over it. The three send methods
 * go through sendQuery, which opens the connection on demand, and then differ in what they do with
 * the rows: discard them, keep one value, or stream them to a handler. Errors are turned into
 * DatabaseError by lastError, which reads them from the handle and therefore has to run before
 * that handle is closed. Text arrives from the server in cp1250 and is converted to UTF-8 for
 * messages and single values, but not for streamed rows.
 */
#include "connection/connection.h"

#include <errmsg.h>

#include <stdexcept>
#include <utility>

#include "connection/database_error.h"
#include "connection/test_bounds.h"
#include "connection/text_encoding.h"

namespace parceldb {
namespace {

// Fallbacks for when the library gives no number or no text; its own message otherwise takes their
// place.
constexpr std::string_view kCannotConnect = "Can not connect to SQL server";
constexpr std::string_view kUnknownStatementError = "SQL Error: Unknown error";

// Blanks and control characters at either end go; those inside stay.
std::string_view trimmed(std::string_view text) {
    // Without the cast, a cp1250 letter such as 0xE1 would be negative where char is signed, and
    // would be cut off as a blank.
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The client library writes its own messages (2000-2999) in the local
// character set; everything else comes from the server, in the connection's.
bool isClientLibraryError(unsigned int errorNumber) {
    return errorNumber >= CR_MIN_ERROR && errorNumber <= CR_MAX_ERROR;
}

// The pointer lives only as long as `text`. Null leaves the choice to the library, while an empty
// string is passed on as a value.
const char* orNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The login name in the character set the connection declares, as the server reads it.
std::optional<std::string> loginNameBytes(const std::optional<std::string>& user) {
    if (!user) return std::nullopt;
    try {
        return utf8ToWindows1250(*user);
    } catch (const std::invalid_argument&) {
        throw DatabaseError(0, "A bejelentkezési név („" + *user +
                                   "”) olyan betűt tartalmaz, amelyet a kapcsolat karakterkészlete (cp1250) nem ismer.");
    }
}

// The TLS options the way the `mariadb` client hands them over: everything
// only when TLS is wanted at all, the certificate check always.
void setTls(const ClientApi& api, MYSQL* handle, const TlsOptions& tls) {
    if (!api.optionsv) {
        if (tls == TlsOptions{}) return;  // this library's own default is the same attempt at TLS
        throw DatabaseError(0, "A TLS-beállításokhoz a MariaDB ügyfélkönyvtára (libmariadb.so.3) kell.");
    }
    if (tls.use) {
        my_bool enforce = 1;
        api.optionsv(handle, MYSQL_OPT_SSL_ENFORCE, &enforce);
        const std::pair<mysql_option, const std::optional<std::string>*> files[] = {
            {MYSQL_OPT_SSL_KEY, &tls.key},         {MYSQL_OPT_SSL_CERT, &tls.certificate},
            {MYSQL_OPT_SSL_CA, &tls.authority},    {MYSQL_OPT_SSL_CAPATH, &tls.authorityPath},
            {MYSQL_OPT_SSL_CIPHER, &tls.cipher},   {MYSQL_OPT_SSL_CRL, &tls.revocationList},
            {MYSQL_OPT_SSL_CRLPATH, &tls.revocationPath}, {MARIADB_OPT_TLS_VERSION, &tls.version},
        };
        for (const auto& [option, value] : files) {
            // An option that was not given is not mentioned at all, so the library's default
            // stands.
            if (*value) api.optionsv(handle, option, (*value)->c_str());
        }
    }
    my_bool verify = tls.verifyServerCertificate;
    api.optionsv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
}

}  // namespace

// Starts from the 60 seconds in kConnectionSettings and lets boundSeconds put another value in
// their place.
unsigned int readTimeoutSeconds() {
    return static_cast<unsigned int>(boundSeconds(Bound::ServerRead, static_cast<int>(kConnectionSettings.readTimeout)));
}

// The null deleter is never called, since unique_ptr skips it for a null handle; open() brings in
// the real one together with the handle.
Connection::Connection(std::vector<std::string> libraryNames, ConnectionOptions options)
    : options_(std::move(options)), library_(std::move(libraryNames)), handle_(nullptr, HandleCloser{nullptr}) {}

Connection::~Connection() { close(); }

void Connection::open() {
    if (isOpen()) return;
    const ClientApi& api = library_.load();
    // Before anything is set up: a name the connection cannot carry is no reason to reach the server.
    const std::optional<std::string> user = loginNameBytes(options_.user);
    // Held locally until the login succeeds: a throw below closes this handle and leaves the
    // connection closed, not half open.
    std::unique_ptr<MYSQL, HandleCloser> handle(api.init(nullptr), HandleCloser{api.close});
    if (!handle) throw DatabaseError(0, std::string(kCannotConnect));

    const ConnectionSettings& settings = kConnectionSettings;
    // The library wants a terminated string, which a string_view does not promise.
    const std::string characterSet(settings.characterSet);
    unsigned int connectTimeout = settings.connectTimeout;
    unsigned int readTimeout = readTimeoutSeconds();
    unsigned int writeTimeout = settings.writeTimeout;
    // Options count only if they are set before realConnect.
    api.options(handle.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    api.options(handle.get(), MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    api.options(handle.get(), MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    api.options(handle.get(), MYSQL_SET_CHARSET_NAME, characterSet.c_str());
    if (options_.transport != Transport::Default) {
        unsigned int protocol = static_cast<unsigned int>(options_.transport);
        api.options(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
    }
    if (api.optionsv) {
        unsigned long maxPacketBytes = settings.maxPacketBytes;
        api.optionsv(handle.get(), MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacketBytes);
    }
    setTls(api, handle.get(), options_.tls);
    // No start database: the run names `parceldb` itself, so nothing else needs to exist.
    if (!api.realConnect(handle.get(), orNull(options_.host), orNull(user), orNull(options_.password), nullptr,
                         options_.port, orNull(options_.socket), settings.clientFlags)) {
        // The error is copied out of the handle before unwinding closes it.
        throw lastError(handle.get(), kCannotConnect);
    }
    handle_ = std::move(handle);
}

void Connection::close() { handle_.reset(); }

// The new object loads the library through its own ClientLibrary and has a session of its own, so
// locks and session settings are not shared with this one.
std::unique_ptr<Connection> Connection::openAnother() const {
    auto another = std::make_unique<Connection>(library_.fileNames(), options_);
    another->open();
    return another;
}

// Whatever the ping's error, the old session is dropped. If opening fails, the exception leaves
// the connection closed.
void Connection::renewIfStale() {
    if (!isOpen()) return;
    if (library_.load().ping(handle_.get()) == 0) return;
    close();
    open();
}

// The statement goes out as a terminated string, so `bytes` must not contain a zero byte. After a
// loss it is not sent again here: the caller gets the error and decides.
void Connection::sendQuery(const std::string& bytes) {
    open();
    const ClientApi& api = library_.load();
    if (api.query(handle_.get(), bytes.c_str()) != 0) {
        DatabaseError error = lastError(handle_.get(), kUnknownStatementError);
        // A lost connection counts as closed, so that the next statement opens it again.
        if (error.connectionLost()) close();
        throw error;
    }
}

void Connection::send(const std::string& bytes) {
    sendQuery(bytes);
    const ClientApi& api = library_.load();
    MYSQL* handle = handle_.get();
    // No columns means a statement without a result, such as an UPDATE.
    if (api.fieldCount(handle) == 0) return;
    // The rows have to be taken off the connection even though nobody wants them; the library
    // refuses the next statement until then.
    MYSQL_RES* rows = api.storeResult(handle);
    if (!rows) throw lastError(handle, kUnknownStatementError);
    api.freeResult(rows);
}

std::optional<std::string> Connection::sendForValue(const std::string& bytes) {
    sendQuery(bytes);
    const ClientApi& api = library_.load();
    MYSQL* handle = handle_.get();
    if (api.fieldCount(handle) == 0) return std::nullopt;
    std::unique_ptr<MYSQL_RES, decltype(api.freeResult)> rows(api.storeResult(handle), api.freeResult);
    if (!rows) throw lastError(handle, kUnknownStatementError);
    MYSQL_ROW row = api.fetchRow(rows.get());
    // Either there is no row, or its first column is NULL.
    if (!row || !row[0]) return std::nullopt;
    return windows1250ToUtf8(row[0]);
}

void Connection::sendForRows(const std::string& bytes, const RowHandler& eachRow) {
    sendQuery(bytes);
    const ClientApi& api = library_.load();
    MYSQL* handle = handle_.get();
    if (api.fieldCount(handle) == 0) return;
    // The rows are still arriving while the handler runs, so it cannot send another statement on
    // this connection. If it throws, freeing the result reads away the rest.
    std::unique_ptr<MYSQL_RES, decltype(api.freeResult)> rows(api.useResult(handle), api.freeResult);
    if (!rows) throw lastError(handle, kUnknownStatementError);
    // Reused for every row, and the views point into the library's row: a handler must copy what
    // it wants to keep.
    std::vector<std::optional<std::string_view>> columns(api.fieldCountOfResult(rows.get()));
    while (MYSQL_ROW row = api.fetchRow(rows.get())) {
        const unsigned long* lengths = api.fetchLengths(rows.get());
        for (std::size_t column = 0; column < columns.size(); ++column) {
            // The lengths let values contain zero bytes and keep NULL apart from empty: "ab", NULL
            // and "" become a view of 2 bytes, nothing, and a view of 0 bytes.
            columns[column] = row[column] ? std::optional<std::string_view>(std::in_place, row[column], lengths[column])
                                          : std::nullopt;
        }
        eachRow(columns);
    }
    // The end of the rows, or a failure while they were arriving.
    if (api.errorNumber(handle) != 0) {
        DatabaseError error = lastError(handle, kUnknownStatementError);
        // The result still belongs to the connection, so it is freed before the handle can be
        // closed.
        rows.reset();
        if (error.connectionLost()) close();
        throw error;
    }
}

bool Connection::overTcp() {
    if (!handle_) return false;
    // Both libraries describe a TCP connection as "HOST via TCP/IP".
    const char* description = library_.load().hostInfo(handle_.get());
    // "localhost via TCP/IP" gives true, "Localhost via UNIX socket" false.
    return description && std::string_view(description).ends_with(" via TCP/IP");
}

DatabaseError Connection::lastError(MYSQL* handle, std::string_view whenUnknown) {
    const ClientApi& api = library_.load();
    const unsigned int number = api.errorNumber(handle);
    const char* rawText = api.errorText(handle);
    const std::string_view text = trimmed(rawText ? std::string_view(rawText) : std::string_view());
    // The number is kept even without a text, so connectionLost() still works on the fallback
    // message.
    if (number == 0 || text.empty()) return DatabaseError(number, std::string(whenUnknown));
    // Error 2013 is the library's own and is read as local text; 1064 comes from the server and is
    // read as cp1250.
    const std::string utf8 = isClientLibraryError(number) ? localToUtf8(text) : windows1250ToUtf8(text);
    return DatabaseError(number, "SQL Error: " + utf8);
}

}  // namespace parceldb
