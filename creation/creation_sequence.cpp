#include "creation/creation_sequence.h"

namespace parceldb {
namespace {

// The application's account gets every right on its own database and no other.
constexpr std::string_view kGrant[] = {"GRANT ALL ON `parceldb`.* TO `parceldb`@`localhost`; "};
constexpr std::string_view kCreateDatabase[] = {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`; "};
constexpr std::string_view kUseDatabase[] = {" USE parceldb "};

// Not the creation order.
constexpr std::string_view kDrops[][1] = {
    {"drop table /*!32312 IF  EXISTS*/ `alresz`"}, {"drop table /*!32312 IF  EXISTS*/ `haszn`"},
    {"drop table /*!32312 IF  EXISTS*/ `tabla`"},  {"drop table /*!32312 IF  EXISTS*/ `tulaj`"},
    {"drop table /*!32312 IF  EXISTS*/ `varos`"},  {"drop table /*!32312 IF  EXISTS*/ `tforma`"},
    {"drop table /*!32312 IF  EXISTS*/ `muvag`"},  {"drop table /*!32312 IF  EXISTS*/ `kifiz`"},
    {"drop table /*!32312 IF  EXISTS*/ `berlo`"},  {"drop table /*!32312 IF  EXISTS*/ `fekves`"},
    {"drop table /*!32312 IF  EXISTS*/ `munk`"},
};

std::vector<SequenceStep> buildSequence() {
    std::vector<SequenceStep> steps{{kGrant, 0}, {kCreateDatabase, 0}, {kUseDatabase, 0}};
    for (const auto& drop : kDrops) steps.push_back({drop, 0});
    steps.push_back({kUseDatabase, 0});
    for (std::size_t table = 0; table < kTableCount; ++table) {
        const TableStatements& statements = kTableStatements[table];
        if (statements.seedRow.empty()) {
            steps.push_back({statements.definition, table + 1});
        } else {
            steps.push_back({statements.definition, 0});
            steps.push_back({statements.seedRow, table + 1});
        }
    }
    return steps;
}

}  // namespace

const std::vector<SequenceStep>& creationSequence() {
    static const std::vector<SequenceStep> sequence = buildSequence();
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
