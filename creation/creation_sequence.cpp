#include "creation/creation_sequence.h"

#include <algorithm>

namespace parceldb {
namespace {

constexpr std::string_view kCreateDatabase[] = {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`; "};
constexpr std::string_view kUseDatabase[] = {" USE parceldb "};

// One drop per table, the table named beside its statement.
struct Drop {
    std::string_view table;
    std::array<std::string_view, 1> statement;
};

// Not the creation order.
constexpr Drop kDrops[] = {
    {"alresz", {"drop table /*!32312 IF  EXISTS*/ `alresz`"}}, {"haszn", {"drop table /*!32312 IF  EXISTS*/ `haszn`"}},
    {"tabla", {"drop table /*!32312 IF  EXISTS*/ `tabla`"}},   {"tulaj", {"drop table /*!32312 IF  EXISTS*/ `tulaj`"}},
    {"varos", {"drop table /*!32312 IF  EXISTS*/ `varos`"}},   {"tforma", {"drop table /*!32312 IF  EXISTS*/ `tforma`"}},
    {"muvag", {"drop table /*!32312 IF  EXISTS*/ `muvag`"}},   {"kifiz", {"drop table /*!32312 IF  EXISTS*/ `kifiz`"}},
    {"berlo", {"drop table /*!32312 IF  EXISTS*/ `berlo`"}},   {"fekves", {"drop table /*!32312 IF  EXISTS*/ `fekves`"}},
    {"munk", {"drop table /*!32312 IF  EXISTS*/ `munk`"}},
};

// Each statement ends with the quoted name of the table it stands beside.
constexpr bool dropsTheirOwnTable(const Drop& drop) {
    const std::string_view text = drop.statement[0];
    const std::size_t quoted = drop.table.size() + 2;
    return text.size() > quoted && text.substr(text.size() - quoted, 1) == "`" &&
           text.substr(text.size() - quoted + 1, drop.table.size()) == drop.table && text.back() == '`';
}
static_assert(std::all_of(std::begin(kDrops), std::end(kDrops), dropsTheirOwnTable));
static_assert(std::size(kDrops) == kTableCount);

}  // namespace

std::vector<SequenceStep> creationSequence(Statement grant) {
    std::vector<SequenceStep> steps{{grant, 0, {}, true}, {kCreateDatabase, 0, {}}, {kUseDatabase, 0, {}}};
    for (const Drop& drop : kDrops) steps.push_back({drop.statement, 0, drop.table, false, true});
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
