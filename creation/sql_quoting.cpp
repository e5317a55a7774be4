#include "creation/sql_quoting.h"

namespace parceldb {

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        if (c == '`') quoted += '`';
        quoted += c;
    }
    return quoted + "`";
}

std::string stringLiteral(std::string_view text) {
    std::string literal = "'";
    literal.reserve(text.size() + 2);
    for (char c : text) {
        switch (c) {
        case '\0': literal += "\\0"; break;
        case '\n': literal += "\\n"; break;
        case '\r': literal += "\\r"; break;
        case '\x1a': literal += "\\Z"; break;
        case '\\': literal += "\\\\"; break;
        case '\'': literal += "\\'"; break;
        case '"': literal += "\\\""; break;
        default: literal += c;
        }
    }
    return literal + "'";
}

std::string inParceldb(std::string_view table) { return "`parceldb`." + quotedIdentifier(table); }

}  // namespace parceldb
