/*
 * Checks the quoting helpers against a table of inputs, each with its expected backquoted name and
 * single-quoted literal. In names only the backquote changes, by doubling; literals use backslash
 * escapes instead.
 */
#include "creation/sql_quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace parceldb {
namespace {

struct QuotingCase {
    std::string input, identifier, literal;
};

TEST(SqlQuotingTest, EveryCharacterThatEndsOrBendsAQuoteIsEscaped) {
    // The explicit lengths 3 and 5 keep the zero byte inside the strings; without them the text
    // would end at the a.
    const QuotingCase cases[] = {
        {"berlo", "`berlo`", "'berlo'"},
        {"", "``", "''"},
        {"a`b", "`a``b`", "'a`b'"},
        {"O'Brien", "`O'Brien`", "'O\\'Brien'"},
        {"say \"hi\"", "`say \"hi\"`", "'say \\\"hi\\\"'"},
        {"C:\\temp", "`C:\\temp`", "'C:\\\\temp'"},
        {std::string("a\0b", 3), std::string("`a\0b`", 5), "'a\\0b'"},
        {"line\nnext\rend\x1a", "`line\nnext\rend\x1a`", "'line\\nnext\\rend\\Z'"},
        {"terület_m²", "`terület_m²`", "'terület_m²'"},
    };
    for (const QuotingCase& c : cases) {
        EXPECT_EQ(quotedIdentifier(c.input), c.identifier) << c.input;
        EXPECT_EQ(stringLiteral(c.input), c.literal) << c.input;
    }
    EXPECT_EQ(inParceldb("a`b"), "`parceldb`.`a``b`");
}

}  // namespace
}  // namespace parceldb
