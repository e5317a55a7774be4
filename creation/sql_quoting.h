#pragma once

#include <string>
#include <string_view>

namespace parceldb {

// The one place that turns names and values into SQL text. Every statement the
// program builds at run time quotes through here; the run's sessions and its
// backup files keep backslash escapes on (sql_mode without NO_BACKSLASH_ESCAPES).

// `name`, with every backtick doubled.
std::string quotedIdentifier(std::string_view name);
// 'text', with NUL, line breaks, Ctrl-Z, backslash and both quotes escaped.
std::string stringLiteral(std::string_view text);
// The same, appended to `out`: for the rows of a backup, value after value.
void appendStringLiteral(std::string& out, std::string_view text);
// `parceldb`.`table`
std::string inParceldb(std::string_view table);

}  // namespace parceldb
