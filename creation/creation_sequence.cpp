#include "creation/creation_sequence.h"

namespace parceldb {
namespace {

// The application's account gets every right on its own database and no other.
constexpr std::string_view kGrant[] = {"GRANT ALL ON `parceldb`.* TO `parceldb`@`localhost`; "};
constexpr std::string_view kCreateDatabase[] = {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`; "};
constexpr std::string_view kUseDatabase[] = {" USE parceldb "};

// Not the creation order.
constexpr std::string_view kDroppedTables[] = {"alresz", "haszn", "tabla", "tulaj", "varos", "tforma",
                                               "muvag",  "kifiz", "berlo", "fekves", "munk"};
constexpr std::string_view kDrops[][1] = {
    {"drop table /*!32312 IF  EXISTS*/ `alresz`"}, {"drop table /*!32312 IF  EXISTS*/ `haszn`"},
    {"drop table /*!32312 IF  EXISTS*/ `tabla`"},  {"drop table /*!32312 IF  EXISTS*/ `tulaj`"},
    {"drop table /*!32312 IF  EXISTS*/ `varos`"},  {"drop table /*!32312 IF  EXISTS*/ `tforma`"},
    {"drop table /*!32312 IF  EXISTS*/ `muvag`"},  {"drop table /*!32312 IF  EXISTS*/ `kifiz`"},
    {"drop table /*!32312 IF  EXISTS*/ `berlo`"},  {"drop table /*!32312 IF  EXISTS*/ `fekves`"},
    {"drop table /*!32312 IF  EXISTS*/ `munk`"},
};

static_assert(std::size(kDroppedTables) == std::size(kDrops));

}  // namespace

std::vector<SequenceStep> creationSequence(Statement grant) {
    std::vector<SequenceStep> steps{{grant, 0, {}}, {kCreateDatabase, 0, {}}, {kUseDatabase, 0, {}}};
    for (std::size_t drop = 0; drop < std::size(kDrops); ++drop) steps.push_back({kDrops[drop], 0, kDroppedTables[drop], true});
    steps.push_back({kUseDatabase, 0, {}});
    for (std::size_t table = 0; table < kTableCount; ++table) {
        const TableStatements& statements = kTableStatements[table];
        if (statements.seedRow.empty()) {
            steps.push_back({statements.definition, table + 1, statements.name});
        } else {
            steps.push_back({statements.definition, 0, statements.name});
            steps.push_back({statements.seedRow, table + 1, statements.name});
        }
    }
    return steps;
}

const std::vector<SequenceStep>& creationSequence() {
    static const std::vector<SequenceStep> sequence = creationSequence(kGrant);
    return sequence;
}

const std::array<std::string_view, kTableCount> kProgressCaptions{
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

}  // namespace parceldb
