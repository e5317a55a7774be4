/*
 * Turns names and values into SQL text, byte by byte: identifiers double their backticks, while
 * string literals use backslash escapes.
 */
#include "creation/sql_quoting.h"

namespace parceldb {

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        // The extra backtick goes in ahead of the original, so a`b comes out as `a``b`.
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

void appendStringLiteral(std::string& out, std::string_view text) {
    out += '\'';
    for (char c : text) {
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\x1a': out += "\\Z"; break;
        case '\\': out += "\\\\"; break;
        case '\'': out += "\\'"; break;
        case '"': out += "\\\""; break;
        default: out += c;
        }
    }
    out += '\'';
}

std::string stringLiteral(std::string_view text) {
    std::string literal;
    // Exact when nothing needs escaping; each escaped byte takes one more, and the string then
    // grows by itself.
    literal.reserve(text.size() + 2);
    appendStringLiteral(literal, text);
    return literal;
}

std::string inParceldb(std::string_view table) { return "`parceldb`." + quotedIdentifier(table); }

}  // namespace parceldb
