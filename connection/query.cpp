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

std::optional<std::string> Query::selectValue(Statement lines) {
    return connection_.sendForValue(statementText(lines));
}

void Query::selectRows(Statement lines, const RowHandler& eachRow) {
    connection_.sendForRows(statementText(lines), eachRow);
}

}  // namespace parceldb
