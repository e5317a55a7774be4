/*
 * Shortcuts that wrap SQL text in OneLine, hand it to a StatementExecutor and, for queries, pass
 * on or collect the rows.
 */
#include "connection/one_line.h"

#include "connection/text_encoding.h"

namespace parceldb {

void execute(StatementExecutor& executor, std::string_view sql) { executor.execute(OneLine(sql)); }

void eachRow(StatementExecutor& executor, std::string_view sql, const RowHandler& handler) {
    executor.selectRows(OneLine(sql), handler);
}

// NULL and an empty value both come out as "".
std::string valueText(const std::optional<std::string_view>& value) {
    return value ? std::string(*value) : std::string();
}

TextRows rowsOf(StatementExecutor& executor, std::string_view sql, ColumnText columns) {
    TextRows rows;
    eachRow(executor, sql, [&rows, columns](ResultRow row) {
        std::vector<std::string>& texts = rows.emplace_back();
        for (const std::optional<std::string_view>& value : row) {
            // Copied or converted at once, since the views need not outlive the handler call.
            texts.push_back(value && columns == ColumnText::utf8 ? windows1250ToUtf8(*value) : valueText(value));
        }
    });
    return rows;
}

}  // namespace parceldb
