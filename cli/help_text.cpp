/*
 * Builds the texts of the help, the version and the usage hint. The option list in the help is
 * made from the rows of kOptions, in their order: each row becomes an option column, then its
 * description is wrapped beside it. Widths are counted in characters, since the texts are UTF-8
 * and accented letters take more than one byte.
 */
#include "cli/help_text.h"

#include <string_view>

#include "connection/option_table.h"

namespace parceldb::cli {
namespace {

constexpr std::size_t kDescriptionColumn = 32;
constexpr std::size_t kLineWidth = 79;

// Counts every byte except UTF-8 continuation bytes (binary 10xxxxxx): "é" is two bytes but adds
// 1. With size() instead, accented lines would wrap too early and the descriptions would not line
// up.
std::size_t characters(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string optionColumn(const OptionSpec& spec) {
    // Six blanks are as wide as "  -x, ", so long names line up whether or not there is a
    // one-letter short name.
    std::string column = spec.shortName.empty() ? "      " : "  -" + std::string(spec.shortName) + ", ";
    column += "--" + std::string(spec.longName);
    if (spec.value == OptionValue::Required) column += "=" + std::string(spec.valueName);
    if (spec.value == OptionValue::Optional) column += "[=" + std::string(spec.valueName) + "]";
    // A yes/no option reads as a flag; --name=0 is the client's way of turning it off.
    return column;
}

// The description in words, wrapped beside the option column.
std::string described(std::string column, std::string_view description) {
    std::size_t width = characters(column);
    // At least two blanks must separate the columns: 30 characters still fit (30 + 2 = 32), while
    // 31 put the description on the next line. Either way width is at most 30 afterwards, so the
    // unsigned subtraction below cannot wrap round.
    if (width + 2 > kDescriptionColumn) {
        column += '\n';
        width = 0;
    }
    column.append(kDescriptionColumn - width, ' ');
    width = kDescriptionColumn;
    while (!description.empty()) {
        const std::size_t space = description.find(' ');
        const std::string_view word = description.substr(0, space);
        // A width beyond the description column means the line already has a word. The first word
        // is therefore placed without a check, and one longer than 47 characters overruns the line
        // instead of breaking it again. A line may be exactly 79 wide.
        if (width > kDescriptionColumn && width + 1 + characters(word) > kLineWidth) {
            column += '\n' + std::string(kDescriptionColumn, ' ');
            width = kDescriptionColumn;
        } else if (width > kDescriptionColumn) {
            column += ' ';
            ++width;
        }
        column += word;
        width += characters(word);
        // The last word has no space after it, so the whole rest is removed and the loop ends.
        description.remove_prefix(space == std::string_view::npos ? description.size() : space + 1);
    }
    return column + '\n';
}

}  // namespace

std::string versionText() { return "parceldb-create " PARCELDB_VERSION "\n"; }

std::string usageHint() { return "Részletek: parceldb-create --help"; }

std::string helpText() {
    std::string text = "parceldb-create " PARCELDB_VERSION
                       ": a „parceldb” adatbázis létrehozása egy MariaDB vagy MySQL kiszolgálón.\n\n"
                       "Használat: parceldb-create [KAPCSOLÓ]...\n\n"
                       "Kapcsolók nélkül ablakot nyit; a --batch ablak nélkül végzi el ugyanazt.\n"
                       "A létrehozás a „parceldb” adatbázis tizenegy tábláját az adataikkal együtt törli,\n"
                       "majd újra létrehozza őket. A törlés előtt a táblákat egy félretett példányba\n"
                       "(adatbázisba) teszi, ahonnan a --restore egy paranccsal visszateszi őket; ha a\n"
                       "bejelentkezés nem hozhat létre adatbázist, fájlba menti őket (lásd --backup-dir).\n"
                       "A --no-backup mellett semmit sem tesz félre, és a törölt adatok végleg elvesznek.\n\n"
                       "Kapcsolók:\n";
    for (const OptionSpec& spec : kOptions) text += described(optionColumn(spec), spec.description);
    text += "\nA --no-defaults, --defaults-file, --defaults-extra-file és\n"
            "--defaults-group-suffix csak a parancssor elején állhat. A hosszú kapcsolók\n"
            "egyértelmű rövidítése is jó.\n\n"
            "Beállításfájlok, ebben a sorrendben: /etc/my.cnf, /etc/mysql/my.cnf,\n"
            "$MARIADB_HOME/my.cnf, a --defaults-extra-file, ~/.my.cnf; csoportjaik:\n"
            "[client], [client-server], [client-mariadb] és [parceldb-create].\n"
            "Elsőbbség, mint a mariadb ügyfélprogramban: a parancssor, majd a\n"
            "beállításfájlok (a későbbi sor győz), végül a MYSQL_HOST, MYSQL_TCP_PORT,\n"
            "MYSQL_UNIX_PORT és MYSQL_PWD. A parancssor -P kapcsolója TCP-t, -S kapcsolója\n"
            "foglalatot kér; ha mindkettő ott van, az utolsó dönt.\n\n"
            "Kilépési kód: 0 kész; 1 a kapcsolódás vagy a létrehozás nem sikerült, vagy elmaradt,\n"
            "vagy a --check eltérést talált;\n"
            "2 hibás használat; 3 a --check nem tudott mindent ellenőrizni.\n\n"
            "Részletek: man parceldb-create\n";
    return text;
}

}  // namespace parceldb::cli
