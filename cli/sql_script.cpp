#include "cli/sql_script.h"

#include <stdexcept>

#include "connection/text_encoding.h"
#include "creation/creation_run.h"

namespace parceldb::cli {
namespace {

constexpr std::string_view kHeader =
    "-- parceldb-create " PARCELDB_VERSION ": a „parceldb” adatbázis létrehozása\n"
    "-- Windows-1250 (cp1250) kódolású. Futtatása: parceldb-create --print-sql | mariadb\n"
    "--\n"
    "/*!40101 SET NAMES cp1250 */;\n";

void append(std::string& script, Statement statement) {
    std::string text;
    for (std::string_view line : statement) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    const std::size_t last = text.find_last_not_of(" \t");
    if (last == std::string::npos || text[last] != ';') text += ';';
    script += text;
    script += '\n';
}

}  // namespace

std::string creationScript(const AccountOptions& account) {
    if (account.password) throw std::invalid_argument("an account password is never written into a script");
    const AccountStatements accountStatements(account);
    std::string script(kHeader);
    for (Statement statement : runStatementsWithoutLock(accountStatements)) append(script, statement);
    return utf8ToWindows1250(script);
}

}  // namespace parceldb::cli
