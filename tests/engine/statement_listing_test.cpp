// Every statement of a creation run against the listing in
// fixtures/statements.txt, which is written independently of creation/:
// byte for byte, in order, with nothing else sent between them.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "connection/connection.h"
#include "connection/query.h"
#include "creation/creation_run.h"
#include "recording_progress.h"
#include "stand_in.h"

namespace {

struct ListedStatement {
    std::string name;
    std::string bytes;  // as sent: Windows-1250, every line ending in CR LF
};

// The fixture's UTF-8 in the server's code page, converted here without the
// program's own conversion.
std::string windows1250(const std::string& utf8) {
    iconv_t converter = iconv_open("WINDOWS-1250", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-8 to Windows-1250 converter");
    std::string output(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    char* out = output.data();
    size_t inLeft = utf8.size(), outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) throw std::runtime_error("not convertible: " + utf8);
    output.resize(output.size() - outLeft);
    return output;
}

std::vector<ListedStatement> listedStatements() {
    const std::string path = PARCELDB_FIXTURES "/statements.txt";
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::vector<ListedStatement> statements;
    std::string line;
    for (int lineNumber = 1; std::getline(file, line); ++lineNumber) {
        const std::string where = path + ":" + std::to_string(lineNumber);
        if (line.starts_with("#")) continue;
        if (line.starts_with("== ")) {
            const std::string number = std::to_string(statements.size() + 1) + " ";
            if (!line.substr(3).starts_with(number)) throw std::runtime_error(where + ": expected statement " + number);
            statements.push_back({line.substr(3 + number.size()), ""});
        } else if (line.size() >= 2 && line.front() == '|' && line.back() == '|' && !statements.empty()) {
            statements.back().bytes += windows1250(line.substr(1, line.size() - 2)) + "\r\n";
        } else {
            throw std::runtime_error(where + ": neither a comment, a statement's start, nor a line between bars");
        }
    }
    return statements;
}

}  // namespace

TEST(StatementListingTest, TheRunSendsEveryListedStatementInOrderAndNothingBetween) {
    const std::vector<ListedStatement> listed = listedStatements();
    ASSERT_EQ(listed.size(), 36u);

    StandIn standIn;
    parceldb::Connection connection{{StandIn::path()}};
    parceldb::Query query{connection};
    RecordingProgress progress;
    parceldb::runCreation(query, progress);
    const std::vector<std::string> sent = standIn.queries();

    // The block begins with the grant; what the session needs may come before and after it.
    size_t first = 0;
    while (first < sent.size() && !sent[first].starts_with("GRANT ALL ON ")) ++first;
    ASSERT_LT(first, sent.size()) << "no grant was sent";
    ASSERT_GE(sent.size() - first, listed.size()) << "the run stopped short of the last listed statement";
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(sent[first + i], listed[i].bytes) << "statement " << i + 1 << ", " << listed[i].name;
    }
}
