/*
 * Lays out the run's statements as a list of steps, each tagged with the table it touches and the
 * progress line it completes. Drops go by each table's dropTurn, while definitions and seed rows
 * go by the order of tableStatements(), whose positions also number the progress lines.
 */
#include "creation/creation_sequence.h"

namespace parceldb {
namespace {

constexpr std::string_view kCreateDatabase[] = {"CREATE DATABASE /*!32312 IF NOT EXISTS*/ `parceldb`; "};
constexpr std::string_view kUseDatabase[] = {" USE parceldb "};

}  // namespace

std::vector<SequenceStep> creationSequence(Statement grant) {
    std::vector<SequenceStep> steps{{grant, 0, {}, true}, {kCreateDatabase, 0, {}}, {kUseDatabase, 0, {}}};
    // One pass per turn sorts the drops; a dropTurn outside 1 to kTableCount would leave that
    // table without one.
    for (std::size_t turn = 1; turn <= kTableCount; ++turn) {
        for (const TableStatements& table : tableStatements()) {
            if (table.dropTurn == turn) steps.push_back({table.drop, 0, table.name, false, true});
        }
    }
    steps.push_back({kUseDatabase, 0, {}});
    for (std::size_t table = 0; table < kTableCount; ++table) {
        const TableStatements& statements = tableStatements()[table];
        if (statements.seedRow.empty()) {
            steps.push_back({statements.definition, table + 1, statements.name});
        } else {
            // Marked 0 because the table counts as finished only after its seed row.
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
