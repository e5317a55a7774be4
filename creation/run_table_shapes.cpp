// Each of the eleven tables as the server describes it right after a run has
// made it, read from the lines of its statements: the server gives every
// column its NULL and its DEFAULT, writes a number's default and value with as
// many decimals as its type has, a string's default in quotes, and a date with
// dashes between its parts.
#include "creation/run_table_shapes.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace parceldb {
namespace {

// One column line taken apart. No `defaultValue` means the line has no DEFAULT, which differs from
// a default of "".
struct Column {
    std::string name;
    std::string type;
    bool notNull = false;
    bool autoIncrement = false;
    std::optional<std::string> collation;
    std::optional<std::string> defaultValue;
};

// Folds the ASCII letters alone, whatever the locale; the bytes of accented letters pass
// unchanged.
std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    return lower;
}

bool sameName(std::string_view left, std::string_view right) { return lowered(left) == lowered(right); }

// `around` is a set of characters to strip from both ends, not a prefix. Text made of nothing else
// gives an empty string.
std::string trimmed(std::string_view text, std::string_view around = " ") {
    const std::size_t first = text.find_first_not_of(around);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(around) - first + 1));
}

// The words of a line apart by blanks, each without the comma after it.
std::vector<std::string> wordsOf(std::string_view line) {
    std::vector<std::string> words;
    for (std::size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
         at = line.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        std::string word(line.substr(at, end - at));
        // Takes off the comma that ends a definition line, while the one inside `double(10,2)`
        // stays.
        if (word.ends_with(',')) word.pop_back();
        words.push_back(word);
        at = end;
    }
    return words;
}

// Text split at `separator` outside double quotes, each piece trimmed of
// blanks, backticks and the quotes around it.
std::vector<std::string> listed(std::string_view text, char separator) {
    // Starts with one piece, so that empty text still gives a piece and columnOf can take front().
    std::vector<std::string> pieces(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted) pieces.emplace_back();
        else pieces.back() += c;
    }
    for (std::string& piece : pieces) {
        // Blanks go first, so that the quotes stand at the ends for the check below. Blanks inside
        // the quotes stay, as in "Demo Szövetkezet".
        piece = trimmed(piece, " `");
        if (piece.size() >= 2 && piece.front() == '"' && piece.back() == '"') piece = piece.substr(1, piece.size() - 2);
    }
    return pieces;
}

// The statements are constants of the program, so a line that cannot be read is a programming
// error, hence logic_error.
[[noreturn]] void unreadable(std::string_view what, std::string_view line) {
    throw std::logic_error("a table's " + std::string(what) + " the shapes cannot read: " + std::string(line));
}

// Takes the name and the type by position, then the attributes in any order. The `mDij` line of
// muvag gives the type `double(10,2)`, the default 0, no collation, and `notNull` false.
Column columnOf(std::string_view line) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.size() < 2) unreadable("column", line);
    Column column;
    column.name = trimmed(words[0], "`");
    column.type = lowered(words[1]);
    std::size_t at = 2;
    // Part of the type in the server's description; left to the loop below, it would be
    // unreadable.
    if (at < words.size() && sameName(words[at], "unsigned")) column.type += " unsigned", ++at;
    for (; at < words.size(); ++at) {
        const std::string word = lowered(words[at]);
        const bool hasNext = at + 1 < words.size();
        if (word == "not" && hasNext && sameName(words[at + 1], "null")) {
            column.notNull = true;
            ++at;
        } else if (word == "auto_increment") {
            column.autoIncrement = true;
        } else if (word == "collate" && hasNext) {
            column.collation = words[++at];
        } else if (word == "default" && hasNext) {
            // The default must be one word, since the line is already split at blanks. listed()
            // takes its quotes off.
            column.defaultValue = listed(words[++at], ',').front();
        } else {
            // An unknown attribute stops the reading, so that it cannot go missing from the shape
            // unnoticed.
            unreadable("column", line);
        }
    }
    return column;
}

bool numeric(const Column& column) {
    for (std::string_view type : {"int", "double", "float", "decimal"}) {
        if (column.type.starts_with(type)) return true;
    }
    return false;
}

// A value of the column as the server keeps it.
std::string stored(const Column& column, std::string_view value, std::string_view line) {
    if (column.type.starts_with("date")) {
        std::string date(value);
        // 1900.01.01 becomes 1900-01-01.
        std::replace_if(date.begin(), date.end(), [](char c) { return c < '0' || c > '9'; }, '-');
        return date;
    }
    const std::size_t comma = column.type.find(',');
    if (!numeric(column) || comma == std::string::npos) return std::string(value);
    // For `double(12,4)` stoul reads the 4 and stops at the bracket, so a value of 1 becomes
    // 1.0000. Types without a comma, such as `int(10)` and a bare `double`, have returned above
    // with the value as written.
    const std::size_t decimals = std::stoul(column.type.substr(comma + 1));
    const std::size_t point = value.find('.');
    std::string fraction(point == std::string_view::npos ? std::string_view() : value.substr(point + 1));
    if (fraction.size() > decimals) unreadable("value with more decimals than its type", line);
    fraction.resize(decimals, '0');
    return std::string(value.substr(0, point)) + "." + fraction;
}

// For `mKod` the result is `varchar(5) NULL DEFAULT '' COLLATE latin2_hungarian_ci`. A column
// without a DEFAULT gets an unquoted NULL, even when it is NOT NULL, as the counters are.
std::string columnShape(const Column& column, std::string_view line) {
    std::string shape = column.type + (column.notNull ? " NOT NULL" : " NULL") + " DEFAULT ";
    if (!column.defaultValue) {
        shape += "NULL";
    } else {
        const std::string value = stored(column, *column.defaultValue, line);
        shape += numeric(column) ? value : "'" + value + "'";
    }
    if (column.collation) shape += " COLLATE " + *column.collation;
    if (column.autoIncrement) shape += " auto_increment";
    return shape;
}

// `PRIMARY KEY (…)`, `UNIQUE KEY `name` (…)` or `KEY `name` (…)`.
ShapePart keyShape(std::string_view line) {
    const std::vector<std::string> words = wordsOf(line);
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')', open);
    if (words.empty() || open == std::string_view::npos || close == std::string_view::npos) unreadable("key", line);
    std::string columns;
    for (const std::string& column : listed(line.substr(open + 1, close - open - 1), ',')) {
        columns += (columns.empty() ? "" : ",") + column;
    }
    const bool primary = sameName(words[0], "primary");
    const bool unique = primary || sameName(words[0], "unique");
    // The name is the third word of a UNIQUE KEY line and the second of a KEY line. The key on
    // `mKod` gives the name ind_muvag_2 and the shape `UNIQUE (mKod) BTREE`; a primary key counts
    // as unique too.
    const std::size_t nameAt = unique && !primary ? 2 : 1;
    if (!primary && (nameAt >= words.size() || !words[nameAt].starts_with('`'))) unreadable("key", line);
    return {primary ? "PRIMARY" : trimmed(words[nameAt], "`"), std::string(unique ? "UNIQUE " : "") + "(" + columns + ") BTREE"};
}

// Column names stand in backticks in the definitions, so a column's first word cannot pass for one
// of these keywords.
bool isKey(std::string_view line) {
    const std::vector<std::string> words = wordsOf(line);
    return !words.empty() && (sameName(words[0], "primary") || sameName(words[0], "unique") || sameName(words[0], "key"));
}

// `) ENGINE=… DEFAULT CHARSET=… COLLATE=…;`
std::string tableOption(std::string_view line, std::string_view option) {
    for (const std::string& word : wordsOf(line)) {
        // The word must be longer than the option, so an option without a value ends in
        // unreadable().
        if (word.size() > option.size() && sameName(word.substr(0, option.size()), option)) {
            return trimmed(word.substr(option.size()), ";");
        }
    }
    unreadable("closing line", line);
}

// QUOTE() of a value.
std::string quoted(std::string_view value) {
    std::string text = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') text += '\\';
        text += c;
    }
    return text + "'";
}

// `INSERT INTO `table` (columns) VALUES (values);`, its values in the
// table's column order, the defaults for those it leaves out.
std::string seedRowOf(Statement seedRow, const std::vector<Column>& columns) {
    // Joined into one text, because the names and the values stand on different lines. For muvag
    // the result is `'1','30000','Szántó','','800.00'`, where the empty string is the default of
    // the `mMino` that the statement leaves out.
    std::string text;
    for (std::string_view line : seedRow) text += std::string(line) + " ";
    const std::size_t namesOpen = text.find('(');
    const std::size_t namesClose = text.find(')', namesOpen);
    const std::size_t valuesOpen = text.find('(', namesClose);
    // Searched from the end, so a bracket inside a value does not cut the list short, and the
    // semicolon may be absent.
    const std::size_t valuesClose = text.rfind(')');
    if (namesClose == std::string::npos || valuesOpen == std::string::npos || valuesClose < valuesOpen) {
        unreadable("seed row", text);
    }
    const std::vector<std::string> names = listed(text.substr(namesOpen + 1, namesClose - namesOpen - 1), ',');
    const std::vector<std::string> values = listed(text.substr(valuesOpen + 1, valuesClose - valuesOpen - 1), ',');
    if (names.size() != values.size()) unreadable("seed row", text);
    std::string row;
    for (const Column& column : columns) {
        const auto named = std::find_if(names.begin(), names.end(),
                                        [&column](const std::string& name) { return sameName(name, column.name); });
        const std::optional<std::string> value =
            named == names.end() ? column.defaultValue : values[static_cast<std::size_t>(named - names.begin())];
        // The counter columns have no default, so a seed row has to name them.
        if (!value) unreadable("seed row without a value for " + column.name, text);
        row += (row.empty() ? "" : ",") + quoted(stored(column, *value, text));
    }
    return row;
}

RunTableShape shapeOf(const TableStatements& table) {
    RunTableShape shape;
    shape.name = table.name;
    const Statement lines = table.definition.subspan(1);  // after the head line
    // Holds the table's options and stays out of the loop below, which would take it for a column.
    const std::string_view closing = lines.back();
    shape.engine = tableOption(closing, "ENGINE=");
    shape.collation = tableOption(closing, "COLLATE=");
    std::vector<Column> columns;
    for (std::string_view line : lines.first(lines.size() - 1)) {
        if (isKey(line)) {
            shape.keys.push_back(keyShape(line));
        } else {
            columns.push_back(columnOf(line));
            shape.columns.push_back({columns.back().name, columnShape(columns.back(), line)});
        }
    }
    // For tabla this gives FKtabla1, FKtabla2, FKtabla3, ind_tabla_2, PRIMARY; plain byte order
    // would put PRIMARY before ind_tabla_2.
    std::sort(shape.keys.begin(), shape.keys.end(),
              [](const ShapePart& left, const ShapePart& right) { return beforeAsServerSorts(left.name, right.name); });
    if (!table.seedRow.empty()) shape.seedRow = seedRowOf(table.seedRow, columns);
    return shape;
}

}  // namespace

const std::array<RunTableShape, kTableCount>& runTableShapes() {
    // Built on the first call and kept. If reading a line throws, nothing is kept and the next
    // call tries again.
    static const std::array<RunTableShape, kTableCount> shapes = [] {
        std::array<RunTableShape, kTableCount> tables;
        for (std::size_t at = 0; at < kTableCount; ++at) tables[at] = shapeOf(tableStatements()[at]);
        return tables;
    }();
    return shapes;
}

bool beforeAsServerSorts(std::string_view left, std::string_view right) {
    // Takes an unsigned char, so that bytes above 127 sort after the ASCII letters and not as
    // negative numbers.
    const auto folded = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [&folded](char a, char b) { return folded(a) < folded(b); });
}

}  // namespace parceldb
