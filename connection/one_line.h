#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connection/statement.h"

namespace parceldb {

// A statement of one line whose text is made at run time. It keeps its own
// copy of the text, which the Statement it gives refers to while it lives.
class OneLine {
public:
    explicit OneLine(std::string_view text) : text_(text), line_{text_} {}
    OneLine(const OneLine& other) : OneLine(other.text_) {}
    OneLine& operator=(const OneLine& other) {
        text_ = other.text_;
        line_[0] = text_;
        return *this;
    }
    operator Statement() const { return line_; }

private:
    std::string text_;
    std::array<std::string_view, 1> line_;
};

void execute(StatementExecutor& executor, std::string_view sql);
void eachRow(StatementExecutor& executor, std::string_view sql, const RowHandler& handler);

// A column's bytes as the server sent them; "" for NULL.
std::string valueText(const std::optional<std::string_view>& value);

// Every row of `sql`, each column as text, NULL as "": the bytes as the
// server sent them, or read from the connection's code page into UTF-8 (for
// what people read or compare with the program's own texts).
enum class ColumnText { asSent, utf8 };
using TextRows = std::vector<std::vector<std::string>>;
TextRows rowsOf(StatementExecutor& executor, std::string_view sql, ColumnText columns = ColumnText::asSent);

}  // namespace parceldb
