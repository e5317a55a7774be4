#pragma once

#include <string>
#include <string_view>

#include "connection/connection.h"
#include "connection/statement.h"

namespace parceldb {

// The statement executor bound to the connection (the main window's ZQ0).
// Every line of a statement, the last one included, is followed by CR LF;
// nothing is trimmed or split, and the whole text goes out as one query.
class Query : public StatementExecutor {
public:
    explicit Query(Connection& connection) : connection_(connection) {}

    void renewIfStale() override;
    void execute(Statement lines) override;
    std::optional<std::string> selectValue(Statement lines) override;
    void selectRows(Statement lines, const RowHandler& eachRow) override;
    bool overTcp() override { return connection_.overTcp(); }
    // A Query on a connection of its own, opened like this one's.
    std::unique_ptr<StatementExecutor> openCompanion() override;

    // The exact bytes the server receives for `lines`.
    static std::string statementText(Statement lines);

private:
    Connection& connection_;
};

}  // namespace parceldb
