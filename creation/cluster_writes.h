#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "connection/statement.h"

namespace parceldb {

// How long, at least, a run on a Galera node watches the eleven tables for
// writes before it drops the first one.
inline constexpr std::chrono::seconds kClusterWritesWatch{2};

// The look at the eleven tables' state on this node (rows, sizes, counters,
// times of change), which writes through any node of the cluster change, and
// the checksum of their rows, which tells apart what those do not: a row
// changed to one of the same length within the same second.
Statement tablesStateLook();
Statement tablesChecksum();

// On a Galera node the run cannot lock the eleven tables, and a table dropped
// while another node writes into it can wedge the cluster: the writer's insert
// holds the table there while it waits for its turn in the cluster's order,
// and the replicated drop ahead of it waits for the table. So the run watches
// the tables from the moment it holds the cluster's turn until just before the
// first drop, for kClusterWritesWatch at least, and stops, with nothing
// dropped, when any of them changed meanwhile: then the application is still
// writing, and its rows would not be in the backup either.
class ClusterWritesWatch {
public:
    // Takes the first look.
    explicit ClusterWritesWatch(StatementExecutor& executor);

    // Waits out the rest of the watch and looks again; throws DatabaseError
    // naming the first table that changed, or naming the node's state when it
    // no longer takes writes in the cluster (see refuseUnlessTakingWrites).
    void refuseWhenWritten();

private:
    std::map<std::string, std::string> look();

    StatementExecutor& executor_;
    std::chrono::steady_clock::time_point began_;
    std::map<std::string, std::string> first_;
};

// Followed by the table's name and kClusterWritesAdvice.
inline constexpr std::string_view kTableWrittenThroughCluster =
    "A létrehozás abbamaradt, mielőtt egyetlen táblát is törölt volna; a „parceldb” adatbázis táblái "
    "érintetlenek. Közben a Galera-fürt valamelyik csomópontján át írtak ebbe a táblába: ";
inline constexpr std::string_view kClusterWritesAdvice =
    ". Amíg a táblákba írnak, a törlésük megakaszthatja a fürtöt, és az írások elvesznének. Állítsa le az "
    "adatbázist használó alkalmazást minden csomóponton, majd indítsa újra a létrehozást.";

}  // namespace parceldb
