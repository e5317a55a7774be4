/*
 * Builds the creation run as one SQL script without contacting a server. The text is assembled in
 * UTF-8 from the header, a commented account of how existing data is kept, and the statements that
 * a run sends, and is converted to Windows-1250 as the last step.
 */
#include "cli/sql_script.h"

#include <stdexcept>

#include "connection/text_encoding.h"
#include "creation/creation_run.h"
#include "creation/kept_copies.h"
#include "creation/schema_statements.h"
#include "creation/sql_quoting.h"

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
    // Looks past trailing blanks, so "SELECT 1; " gets no second semicolon, while an empty
    // statement becomes a lone ";".
    const std::size_t last = text.find_last_not_of(" \t");
    if (last == std::string::npos || text[last] != ';') text += ';';
    script += text;
    script += '\n';
}

// What a run sends before its first drop when the tables hold the user's data,
// as comments: the names in capitals are decided at run time.
std::string keepingComment() {
    // Each generated statement has to stay on one line, because text after a line break would
    // leave the comment and be executed.
    constexpr std::string_view kept = "parceldb_kept_ÉÉÉÉHHNN_ÓÓPPMM";
    const std::vector<std::string> eleven(tableNames().begin(), tableNames().end());
    std::string comment =
        "-- Ha a táblákban a felhasználó adatai vannak, a program futása a törlésük előtt félreteszi őket\n"
        "-- (a NAGYBETŰS nevek a futáskor dőlnek el; a zárolás a meglévő táblákra szól):\n"
        "-- " + createKeptDatabaseStatement(kept, "CHARSET", "COLLATION", "LOGIN", "TIME") + ";\n"
        "-- LOCK TABLES " + inParceldb(eleven.front()) + " WRITE, … NOWAIT;\n"
        "-- " + moveUnderLocksStatement("TRIGGEREKKEL", kept) + ";\n"
        "-- UNLOCK TABLES;\n"
        "-- " + renameTablesStatement("parceldb", kept, eleven) + ";\n"
        "--\n";
    return comment;
}

}  // namespace

std::string creationScript(const AccountOptions& account) {
    if (account.password) throw std::invalid_argument("an account password is never written into a script");
    const AccountStatements accountStatements(account);
    std::string script(std::string(kHeader.substr(0, kHeader.find("/*!"))) + keepingComment() +
                       std::string(kHeader.substr(kHeader.find("/*!"))));
    for (Statement statement : runStatementsWithoutLock(accountStatements)) append(script, statement);
    // Converted whole, so the bytes match the character set that SET NAMES declares.
    return utf8ToWindows1250(script);
}

}  // namespace parceldb::cli
