/*
 * Holds one compile-time table of the program's options: how each is written, whether it takes a
 * value, what it affects and which option-file groups may set it. A lookup by id, long name or
 * letter yields a row, and a pointer to that row can travel on in GivenOption;
 * applyConnectionOption then reads the row's value kind and switches on its id. The rows are
 * constants with static storage, so such pointers stay valid for the whole run. A new option needs
 * both an OptionId and a row.
 */
#pragma once

#include <array>
#include <string_view>

namespace parceldb {

// Each option's own name, for the code that acts on it.
enum class OptionId {
    // The order here carries no meaning: optionSpec searches the rows by id and does not index
    // with it, so an enumerator may be added anywhere as long as kOptions gets its row.
    Help, Version, Host, Port, Socket, Protocol, User, Password, Ssl, SkipSsl, SslCa, SslCapath, SslCert, SslKey,
    SslCipher, SslCrl, SslCrlpath, TlsVersion, SslVerifyServerCert, DefaultsFile, DefaultsExtraFile,
    DefaultsGroupSuffix, NoDefaults, AccountHost, AccountPassword, Batch, Force, BackupDir, NoBackup, Check, Format,
    ListKept, DropKept, Restore, KeepCopies, PrintSql,
};

// For a connection option, applyConnectionOption refuses a Required one that has no value, while
// Optional and Switch give the absence a meaning: --password alone asks for the password, --ssl
// alone means yes. An empty password is not a missing one: it is taken as given and nothing is
// asked.
enum class OptionValue {
    None,      // --batch
    Required,  // --host=GÉP, --host GÉP, -hGÉP, -h GÉP
    Optional,  // --password[=JELSZÓ], -p[JELSZÓ]
    Switch,    // --ssl, --ssl=0: yes/no, written like a flag
};

// What an option does.
enum class OptionEffect {
    // A new row of this kind also needs a case in applyConnectionOption or in its helper tlsText;
    // an id that neither knows falls to the default branch and sets nothing.
    Connection,   // decides where, how or as whom the connection goes
    // These rows have Groups::None, since an option file cannot choose which option files are
    // read.
    OptionFiles,  // chooses the option files; only at the start of the command line, as the client reads them
    // The rows of this kind all have Groups::None too, so what kind of run it is comes from the
    // command line and not from a file.
    Mode,         // a run without a window, instead of the window
    Program,      // a setting of the program's own
};

// Where an option may come from besides the command line, which takes every one.
enum class OptionFileGroups {
    None,
    // Keeps names such as backup-dir out of the groups shared with other clients, which would not
    // know them.
    Program,  // the program's own group only
    // Held by the Connection rows except skip-ssl; in an option file that form is the `skip-`
    // negation of ssl, which applyNegated turns into "0".
    All,      // every group the client reads, and the program's own
};

// The option-file group read besides the ones every client reads.
inline constexpr std::string_view kProgramGroup = "parceldb-create";

// One option, in the conventions of the `mariadb` client.
struct OptionSpec {
    OptionId id;
    std::string_view shortName;  // empty when there is none
    // Without the leading dashes; error messages and optionNamed use it in this form.
    std::string_view longName;
    OptionValue value;
    // The placeholder for the value in the help; empty for the None and Switch rows, filled for
    // Required and Optional ones.
    std::string_view valueName;
    OptionEffect effect;
    OptionFileGroups groups;
    std::string_view description;  // the --help line
    // The two last fields have defaults, so most rows leave them out. Initialization goes by
    // position: a row that sets only `secret`, such as password, must still write "" here first.
    std::string_view variable = {};  // the environment variable that gives it when no option does
    bool secret = false;  // a password: overwritten in argv, never shown in a message
};

// Built in a lambda that is called at once, so that the short enumerator names stay local to it
// and do not spill into every file that includes this header. OptionFileGroups gets an alias
// instead of `using enum`, because its None and Program would clash with those of OptionValue and
// OptionEffect.
inline constexpr auto kOptions = [] {
    using enum OptionValue;
    using enum OptionEffect;
    using Groups = OptionFileGroups;
    // The array's length is deduced from the rows, so adding one needs no count changed. The help
    // row has to stay first, as optionSpec falls back to element 0.
    return std::to_array<OptionSpec>({
        {OptionId::Help, "?", "help", None, "", Mode, Groups::None, "Kiírja ezt a súgót, és kilép."},
        {OptionId::Version, "V", "version", None, "", Mode, Groups::None,
         "Kiírja a program változatát, és kilép."},
        {OptionId::Host, "h", "host", Required, "GÉP", Connection, Groups::All,
         "Ehhez a kiszolgálóhoz kapcsolódik (alapértelmezés: a helyi kiszolgáló, a foglalatán át).", "MYSQL_HOST"},
        {OptionId::Port, "P", "port", Required, "PORT", Connection, Groups::All,
         "A kiszolgáló TCP-portja (alapértelmezés: 3306); a parancssorban TCP-kapcsolatot is kér."},
        {OptionId::Socket, "S", "socket", Required, "FOGLALAT", Connection, Groups::All,
         "A helyi kiszolgáló foglalata (socket fájlja); a parancssorban foglalaton át kapcsolódik."},
        {OptionId::Protocol, "", "protocol", Required, "MÓD", Connection, Groups::All,
         "A kapcsolat módja: TCP, SOCKET vagy PIPE."},
        {OptionId::User, "u", "user", Required, "NÉV", Connection, Groups::All,
         "Ezzel a felhasználónévvel jelentkezik be (alapértelmezés: a helyi bejelentkezési név)."},
        {OptionId::Password, "p", "password", Optional, "JELSZÓ", Connection, Groups::All,
         "A bejelentkezés jelszava; érték nélkül a program bekéri.", "", true},
        {OptionId::Ssl, "", "ssl", Switch, "", Connection, Groups::All,
         "Titkosított (TLS) kapcsolatot kér, ha a kiszolgáló is tudja (alapértelmezés: be)."},
        {OptionId::SkipSsl, "", "skip-ssl", None, "", Connection, Groups::None,
         "Titkosítás (TLS) nélkül kapcsolódik."},
        {OptionId::SslCa, "", "ssl-ca", Required, "FÁJL", Connection, Groups::All,
         "A hitelesítésszolgáltató tanúsítványa (PEM)."},
        {OptionId::SslCapath, "", "ssl-capath", Required, "MAPPA", Connection, Groups::All,
         "A hitelesítésszolgáltatók tanúsítványainak mappája."},
        {OptionId::SslCert, "", "ssl-cert", Required, "FÁJL", Connection, Groups::All,
         "A program tanúsítványa (PEM)."},
        {OptionId::SslKey, "", "ssl-key", Required, "FÁJL", Connection, Groups::All,
         "A program tanúsítványának kulcsa (PEM)."},
        {OptionId::SslCipher, "", "ssl-cipher", Required, "LISTA", Connection, Groups::All,
         "A megengedett titkosítási eljárások."},
        {OptionId::SslCrl, "", "ssl-crl", Required, "FÁJL", Connection, Groups::All,
         "A visszavont tanúsítványok listája."},
        {OptionId::SslCrlpath, "", "ssl-crlpath", Required, "MAPPA", Connection, Groups::All,
         "A visszavont tanúsítványok listáinak mappája."},
        {OptionId::TlsVersion, "", "tls-version", Required, "VÁLTOZATOK", Connection, Groups::All,
         "A megengedett TLS-változatok, pl. TLSv1.2,TLSv1.3."},
        {OptionId::SslVerifyServerCert, "", "ssl-verify-server-cert", Switch, "", Connection, Groups::All,
         "Ellenőrzi a kiszolgáló tanúsítványát és nevét; ha nem megfelelő, nem kapcsolódik."},
        {OptionId::DefaultsFile, "", "defaults-file", Required, "FÁJL", OptionFiles, Groups::None,
         "Csak ezt a beállításfájlt olvassa."},
        {OptionId::DefaultsExtraFile, "", "defaults-extra-file", Required, "FÁJL", OptionFiles, Groups::None,
         "Ezt a beállításfájlt is olvassa, a rendszerszintűek után."},
        {OptionId::DefaultsGroupSuffix, "", "defaults-group-suffix", Required, "UTÓTAG", OptionFiles,
         Groups::None, "A csoportokat ezzel az utótaggal is olvassa (pl. [client_UTÓTAG])."},
        {OptionId::NoDefaults, "", "no-defaults", None, "", OptionFiles, Groups::None,
         "Egyetlen beállításfájlt sem olvas."},
        {OptionId::AccountHost, "", "account-host", Required, "GÉP", Program, Groups::Program,
         "Az alkalmazás „parceldb” fiókjának gépnév-része (alapértelmezés: localhost)."},
        {OptionId::AccountPassword, "", "account-password", Optional, "JELSZÓ", Program, Groups::Program,
         "Ezt a jelszót kapja a „parceldb” fiók; érték nélkül a program bekéri. "
         "Nélküle egy meglévő fiók jelszava nem változik.",
         "", true},
        {OptionId::Batch, "", "batch", None, "", Mode, Groups::None,
         "Ablak nélkül fut: a haladást a szabványos kimenetre, a hibát a szabványos hibakimenetre írja."},
        {OptionId::Force, "f", "force", None, "", Program, Groups::None,
         "Kérdés nélkül törli a táblák meglévő adatait."},
        {OptionId::BackupDir, "", "backup-dir", Required, "MAPPA", Program, Groups::Program,
         "A félretett táblákat a létrehozás után fájlba is menti ebbe a mappába. Ha a bejelentkezés nem hozhat "
         "létre adatbázist a táblák félretételéhez, ebbe a mappába menti a táblákat a törlésük előtt (alapértelmezés: "
         "$XDG_DATA_HOME/parceldb-create/backups, azaz ~/.local/share/parceldb-create/backups)."},
        {OptionId::NoBackup, "", "no-backup", None, "", Program, Groups::None,
         "Nem teszi félre és nem menti a táblákat: a táblák meglévő adatai a törléssel végleg elvesznek."},
        {OptionId::Check, "", "check", None, "", Mode, Groups::None,
         "Semmit sem változtat: táblánként kiírja, hogy a „parceldb” adatbázis olyan-e, amilyenné a "
         "létrehozás teszi, hány sora van, és megvan-e a fiók a jogával. Első sora egy összegzés a "
         "megfigyelőrendszerek (Nagios, Icinga) formájában; kilépési kódja 0 egyezés, 1 eltérés, "
         "3 nem ellenőrizhető."},
        {OptionId::Format, "", "format", Required, "FORMA", Program, Groups::None,
         "A --check kimenete: text (alapértelmezés) vagy json (egyetlen JSON-dokumentum)."},
        {OptionId::ListKept, "", "list-kept", None, "", Mode, Groups::None,
         "Semmit sem változtat: kiírja a félretett példányokat (mikor, melyik bejelentkezés tette félre őket, "
         "a táblák sorainak száma, a méretük a lemezen)."},
        {OptionId::DropKept, "", "drop-kept", Required, "NÉV", Mode, Groups::None,
         "Törli a NÉV nevű félretett példányt, és kilép."},
        {OptionId::Restore, "", "restore", Optional, "NÉV", Mode, Groups::None,
         "Visszateszi a NÉV nevű félretett példányt (érték nélkül a legújabbat) a „parceldb” adatbázisba; a "
         "mostani táblák egy új félretett példányba kerülnek, így egy újabb --restore visszacsinálja. Kérdez, "
         "mint a létrehozás (terminál nélkül a --force kell hozzá)."},
        {OptionId::KeepCopies, "", "keep-copies", Required, "N", Program, Groups::Program,
         "Egy befejezett létrehozás után törli a legrégebbi félretett példányokat, hogy legfeljebb N maradjon "
         "(alapértelmezés: egyet sem töröl)."},
        {OptionId::PrintSql, "", "print-sql", None, "", Mode, Groups::None,
         "Kapcsolódás nélkül kiírja a létrehozás utasításait SQL-szkriptként (Windows-1250 kódolással), és kilép."},
    });
}();

// Returns a reference into kOptions, not a copy, so its address may be kept, as
// applyConnectionOption does when it turns skip-ssl into the ssl row with "0". Each OptionId has a
// row now; an id added without one would be answered with the help row, with no error.
constexpr const OptionSpec& optionSpec(OptionId id) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.id == id) return spec;
    }
    return kOptions[0];
}

// The option of this long name, exactly; nothing when there is none.
constexpr const OptionSpec* optionNamed(std::string_view longName) {
    // Whole names are compared, case included: "ssl" finds its own row and not "ssl-ca", and
    // "pass" finds none.
    for (const OptionSpec& spec : kOptions) {
        if (spec.longName == longName) return &spec;
    }
    return nullptr;
}

// Case matters: 'p' is password, 'P' is port. The size is tested first because many rows have no
// letter, and reading [0] of an empty view is undefined. Returns null for an unknown letter.
constexpr const OptionSpec* optionLettered(char letter) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.shortName.size() == 1 && spec.shortName[0] == letter) return &spec;
    }
    return nullptr;
}

}  // namespace parceldb
