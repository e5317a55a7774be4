#pragma once

#include <string_view>

namespace parceldb::cli {

enum class OptionValue { None, Required, Optional };

// One command-line option, in the conventions of the `mariadb` client.
struct OptionSpec {
    std::string_view shortName;  // empty when there is none
    std::string_view longName;
    OptionValue value;
    std::string_view valueName;
    std::string_view description;
};

inline constexpr OptionSpec kOptions[] = {
    {"?", "help", OptionValue::None, "", "Kiírja ezt a súgót, és kilép."},
    {"V", "version", OptionValue::None, "", "Kiírja a program változatát, és kilép."},
    {"h", "host", OptionValue::Required, "GÉP",
     "Ehhez a kiszolgálóhoz kapcsolódik (alapértelmezés: a helyi kiszolgáló, a foglalatán át)."},
    {"P", "port", OptionValue::Required, "PORT", "A kiszolgáló TCP-portja (alapértelmezés: 3306)."},
    {"S", "socket", OptionValue::Required, "FOGLALAT", "A helyi kiszolgáló foglalata (socket fájlja)."},
    {"u", "user", OptionValue::Required, "NÉV",
     "Ezzel a felhasználónévvel jelentkezik be (alapértelmezés: a helyi bejelentkezési név)."},
    {"p", "password", OptionValue::Optional, "JELSZÓ",
     "A bejelentkezés jelszava; érték nélkül a program bekéri."},
    {"", "defaults-file", OptionValue::Required, "FÁJL", "Csak ezt a beállításfájlt olvassa."},
    {"", "defaults-extra-file", OptionValue::Required, "FÁJL",
     "Ezt a beállításfájlt is olvassa, a rendszerszintűek után."},
    {"", "no-defaults", OptionValue::None, "", "Egyetlen beállításfájlt sem olvas."},
    {"", "account-host", OptionValue::Required, "GÉP",
     "Az alkalmazás „parceldb” fiókjának gépnév-része (alapértelmezés: localhost)."},
    {"", "account-password", OptionValue::Optional, "JELSZÓ",
     "Ezt a jelszót kapja a „parceldb” fiók; érték nélkül a program bekéri. "
     "Nélküle egy meglévő fiók jelszava nem változik."},
    {"", "batch", OptionValue::None, "",
     "Ablak nélkül fut: a haladást a szabványos kimenetre, a hibát a szabványos hibakimenetre írja."},
    {"f", "force", OptionValue::None, "", "Kérdés nélkül törli a táblák meglévő adatait."},
    {"", "backup-dir", OptionValue::Required, "MAPPA",
     "Ebbe a mappába menti a táblákat a törlésük előtt (alapértelmezés: "
     "$XDG_DATA_HOME/parceldb-create/backups, azaz ~/.local/share/parceldb-create/backups)."},
    {"", "no-backup", OptionValue::None, "",
     "Nem készít biztonsági mentést: a táblák meglévő adatai a törléssel végleg elvesznek."},
    {"", "check", OptionValue::None, "",
     "Semmit sem változtat: táblánként kiírja, hogy a „parceldb” adatbázis olyan-e, amilyenné a "
     "létrehozás teszi, hány sora van, és megvan-e a fiók a jogával; eltérés esetén 1-es kóddal lép ki."},
    {"", "print-sql", OptionValue::None, "",
     "Kapcsolódás nélkül kiírja a létrehozás utasításait SQL-szkriptként (Windows-1250 kódolással), és kilép."},
};

}  // namespace parceldb::cli
