/*
 * Joins a statement's lines into one Windows-1250 text and hands it to the bound connection, by
 * the call that fits the result wanted: none, one value or rows.
 */
#include "connection/query.h"

#include "connection/text_encoding.h"

namespace parceldb {

std::string Query::statementText(Statement lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return utf8ToWindows1250(text);
}

void Query::renewIfStale() { connection_.renewIfStale(); }

void Query::execute(Statement lines) { connection_.send(statementText(lines)); }

namespace {

// A Query that owns its connection.
class OwnQuery : public Query {
public:
    // The base binds to the Connection object before the pointer is moved into the member; the
    // move changes only the owner, so that reference stays valid.
    explicit OwnQuery(std::unique_ptr<Connection> connection) : Query(*connection), connection_(std::move(connection)) {}

private:
    std::unique_ptr<Connection> connection_;
};

}  // namespace

std::unique_ptr<StatementExecutor> Query::openCompanion() {
    return std::make_unique<OwnQuery>(connection_.openAnother());
}

std::optional<std::string> Query::selectValue(Statement lines) {
    return connection_.sendForValue(statementText(lines));
}

void Query::selectRows(Statement lines, const RowHandler& eachRow) {
    connection_.sendForRows(statementText(lines), eachRow);
}

}  // namespace parceldb
