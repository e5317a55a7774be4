#pragma once

#include <regex>
#include <string>
#include <vector>

namespace parceldb::testing {

// What the eleven progress lines say once their tables are made, step 1 first,
// and the message that ends a complete run. Written out here rather than read
// from the creation sequence, so that the tests check it.
inline const std::vector<std::string> kExpectedCaptions{
    "1.Alrész tábla létrehozva ",
    "2.Bérlö tábla létrehozva ",
    "3.Müvelési ág tábla létrehozva ",
    "4.Tulajdonforma tábla létrehozva.",
    "5.Város tábla létrehozva.",
    "6.Tulajdonos tábla létrehozva.",
    "7.Tábla létrehozva.",
    "8.Haszonbérlet tábla létrehozva.",
    "9.Kifizetés tábla létrehozva.",
    "10.Fekvés tábla létrehozva.",
    "11.Munka tábla létrehozva.",
};

inline const std::string kExpectedCompletionMessage = "A létrehozás befejeződött. ";

// A completed batch run ends with one line about the server's kept copies,
// whose count and size depend on what ran before: the output without that
// line, or with a note that it was missing, so that comparing the rest with
// what is expected checks both.
inline std::string withoutKeptCopiesLine(const std::string& out) {
    static const std::regex kLine(R"(Félretett példányok ezen a kiszolgálón: \d+, összesen \d+\.\d MiB a lemezen\.\n$)");
    std::smatch found;
    if (!std::regex_search(out, found, kLine)) return out + "(no line about the kept copies)";
    return out.substr(0, static_cast<std::size_t>(found.position(0)));
}

}  // namespace parceldb::testing
