#pragma once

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

}  // namespace parceldb::testing
