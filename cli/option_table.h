/*
 * Describes the command line as constant data: each row of one table gives an option's names, the
 * way it takes a value, where it may stand and its Hungarian description. The two enums hold the
 * choices that a parser has to act on, while the remaining fields are text. Nothing here reads
 * arguments or stores a result. Defaults appear in the descriptions as plain text, so a changed
 * default needs its sentence here changed along with the code that applies it.
 */
#pragma once

#include <string_view>

namespace parceldb::cli {

// Settles whether the word after an option belongs to it. Required may take the next word, so
// "--host db1" is one option with its value. Optional takes a value only when it is attached: in
// "-p db1" the password is left without a value and "db1" is a separate argument, since nothing
// could tell the two readings apart. Switch differs from Optional in that the bare form already
// means yes.
enum class OptionValue {
    None,      // --batch
    Required,  // --host=GÉP, --host GÉP, -hGÉP, -h GÉP
    Optional,  // --password[=JELSZÓ], -p[JELSZÓ]
    Switch,    // --ssl, --ssl=0: yes/no, written like a flag
};

// Where an option may stand: the option-file choices only at the start of
// the command line, before every other option, as the client reads them.
enum class OptionPlace { Anywhere, Leading };

// One command-line option, in the conventions of the `mariadb` client.
struct OptionSpec {
    // Stored without its dash, and case counts: "P" is the port while "p" is the password, so a
    // comparison that ignores case would mix them up.
    std::string_view shortName;  // empty when there is none
    // Stored without the two dashes. Every row has one, which makes it the name to identify an
    // option by, as many rows have no short name.
    std::string_view longName;
    // Decides how the argument is split, so changing it for an existing option changes which
    // command lines are accepted.
    OptionValue value;
    // The placeholder for the value in the user's language, such as GÉP. It is empty in exactly
    // the rows whose value is None or Switch.
    std::string_view valueName;
    // A full sentence for the user, in Hungarian and without line breaks; any wrapping is left to
    // the code that prints it.
    std::string_view description;
    // Stands last with a default so that ordinary rows can leave it out; only the four option-file
    // rows set Leading.
    OptionPlace place = OptionPlace::Anywhere;
};

// The views point at string literals, so the table needs no set-up at run time and its entries
// never dangle. Long descriptions are adjacent literals that the compiler joins, hence the space
// before a closing quote where a sentence goes on. Negative forms are rows of their own: skip-ssl
// and no-backup take no value and are not derived from another row.
inline constexpr OptionSpec kOptions[] = {
    {"?", "help", OptionValue::None, "", "Kiírja ezt a súgót, és kilép."},
    {"V", "version", OptionValue::None, "", "Kiírja a program változatát, és kilép."},
    {"h", "host", OptionValue::Required, "GÉP",
     "Ehhez a kiszolgálóhoz kapcsolódik (alapértelmezés: a helyi kiszolgáló, a foglalatán át)."},
    {"P", "port", OptionValue::Required, "PORT",
     "A kiszolgáló TCP-portja (alapértelmezés: 3306); a parancssorban TCP-kapcsolatot is kér."},
    {"S", "socket", OptionValue::Required, "FOGLALAT",
     "A helyi kiszolgáló foglalata (socket fájlja); a parancssorban foglalaton át kapcsolódik."},
    {"", "protocol", OptionValue::Required, "MÓD", "A kapcsolat módja: TCP, SOCKET vagy PIPE."},
    {"u", "user", OptionValue::Required, "NÉV",
     "Ezzel a felhasználónévvel jelentkezik be (alapértelmezés: a helyi bejelentkezési név)."},
    {"p", "password", OptionValue::Optional, "JELSZÓ",
     "A bejelentkezés jelszava; érték nélkül a program bekéri."},
    {"", "ssl", OptionValue::Switch, "",
     "Titkosított (TLS) kapcsolatot kér, ha a kiszolgáló is tudja (alapértelmezés: be)."},
    {"", "skip-ssl", OptionValue::None, "", "Titkosítás (TLS) nélkül kapcsolódik."},
    {"", "ssl-ca", OptionValue::Required, "FÁJL", "A hitelesítésszolgáltató tanúsítványa (PEM)."},
    {"", "ssl-capath", OptionValue::Required, "MAPPA", "A hitelesítésszolgáltatók tanúsítványainak mappája."},
    {"", "ssl-cert", OptionValue::Required, "FÁJL", "A program tanúsítványa (PEM)."},
    {"", "ssl-key", OptionValue::Required, "FÁJL", "A program tanúsítványának kulcsa (PEM)."},
    {"", "ssl-cipher", OptionValue::Required, "LISTA", "A megengedett titkosítási eljárások."},
    {"", "ssl-crl", OptionValue::Required, "FÁJL", "A visszavont tanúsítványok listája."},
    {"", "ssl-crlpath", OptionValue::Required, "MAPPA", "A visszavont tanúsítványok listáinak mappája."},
    {"", "tls-version", OptionValue::Required, "VÁLTOZATOK", "A megengedett TLS-változatok, pl. TLSv1.2,TLSv1.3."},
    {"", "ssl-verify-server-cert", OptionValue::Switch, "",
     "Ellenőrzi a kiszolgáló tanúsítványát és nevét; ha nem megfelelő, nem kapcsolódik."},
    {"", "defaults-file", OptionValue::Required, "FÁJL", "Csak ezt a beállításfájlt olvassa.", OptionPlace::Leading},
    {"", "defaults-extra-file", OptionValue::Required, "FÁJL",
     "Ezt a beállításfájlt is olvassa, a rendszerszintűek után.", OptionPlace::Leading},
    {"", "defaults-group-suffix", OptionValue::Required, "UTÓTAG",
     "A csoportokat ezzel az utótaggal is olvassa (pl. [client_UTÓTAG]).", OptionPlace::Leading},
    {"", "no-defaults", OptionValue::None, "", "Egyetlen beállításfájlt sem olvas.", OptionPlace::Leading},
    {"", "account-host", OptionValue::Required, "GÉP",
     "Az alkalmazás „parceldb” fiókjának gépnév-része (alapértelmezés: localhost)."},
    {"", "account-password", OptionValue::Optional, "JELSZÓ",
     "Ezt a jelszót kapja a „parceldb” fiók; érték nélkül a program bekéri. "
     "Nélküle egy meglévő fiók jelszava nem változik."},
    {"", "batch", OptionValue::None, "",
     "Ablak nélkül fut: a haladást a szabványos kimenetre, a hibát a szabványos hibakimenetre írja."},
    {"f", "force", OptionValue::None, "", "Kérdés nélkül törli a táblák meglévő adatait."},
    {"", "backup-dir", OptionValue::Required, "MAPPA",
     "A félretett táblákat a létrehozás után fájlba is menti ebbe a mappába. Ha a bejelentkezés nem hozhat "
     "létre adatbázist a táblák félretételéhez, ebbe a mappába menti a táblákat a törlésük előtt (alapértelmezés: $XDG_DATA_HOME/parceldb-create/backups, azaz "
     "~/.local/share/parceldb-create/backups)."},
    {"", "no-backup", OptionValue::None, "",
     "Nem teszi félre és nem menti a táblákat: a táblák meglévő adatai a törléssel végleg elvesznek."},
    {"", "check", OptionValue::None, "",
     "Semmit sem változtat: táblánként kiírja, hogy a „parceldb” adatbázis olyan-e, amilyenné a "
     "létrehozás teszi, hány sora van, és megvan-e a fiók a jogával. Első sora egy összegzés a "
     "megfigyelőrendszerek (Nagios, Icinga) formájában; kilépési kódja 0 egyezés, 1 eltérés, "
     "3 nem ellenőrizhető."},
    {"", "format", OptionValue::Required, "FORMA",
     "A --check kimenete: text (alapértelmezés) vagy json (egyetlen JSON-dokumentum)."},
    {"", "list-kept", OptionValue::None, "",
     "Semmit sem változtat: kiírja a félretett példányokat (mikor, melyik bejelentkezés tette félre őket, "
     "a táblák sorainak száma, a méretük a lemezen)."},
    {"", "drop-kept", OptionValue::Required, "NÉV", "Törli a NÉV nevű félretett példányt, és kilép."},
    {"", "restore", OptionValue::Optional, "NÉV",
     "Visszateszi a NÉV nevű félretett példányt (érték nélkül a legújabbat) a „parceldb” adatbázisba; a "
     "mostani táblák egy új félretett példányba kerülnek, így egy újabb --restore visszacsinálja. Kérdez, "
     "mint a létrehozás (terminál nélkül a --force kell hozzá)."},
    {"", "keep-copies", OptionValue::Required, "N",
     "Egy befejezett létrehozás után törli a legrégebbi félretett példányokat, hogy legfeljebb N maradjon "
     "(alapértelmezés: egyet sem töröl)."},
    {"", "print-sql", OptionValue::None, "",
     "Kapcsolódás nélkül kiírja a létrehozás utasításait SQL-szkriptként (Windows-1250 kódolással), és kilép."},
};

}  // namespace parceldb::cli
