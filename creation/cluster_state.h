#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "connection/database_error.h"
#include "connection/statement.h"

namespace parceldb {

// A Galera node's standing in its cluster, as the node itself tells it: the
// cluster's status (wsrep_cluster_status: Primary, non-Primary, Disconnected)
// and the node's own state (wsrep_local_state_comment: Synced, Joining,
// Donor/Desynced, …). A run changes the database only on a node of the
// primary component that is synced; elsewhere its writes are refused or wait.
struct ClusterState {
    std::string cluster;
    std::string node;

    bool takesWrites() const { return cluster == "Primary" && node == "Synced"; }
    // „Primary” / „Synced”, as the message to the user names it.
    std::string described() const;
};

// One value, the two states apart by a tab. It reads only the server's status,
// which a node outside the primary component still answers.
extern const Statement kClusterStateLook;
ClusterState clusterState(StatementExecutor& executor);
ClusterState clusterStateFrom(std::string_view looked);

// Throws DatabaseError, `stopped` followed by the state and what to do, when
// the node does not take writes now.
void refuseUnlessTakingWrites(StatementExecutor& executor, std::string_view stopped);

// What the node told when a statement of a run on it failed: the state seen
// just after (when the node still answered) and what the run's statement was
// doing when last looked at from beside it.
struct ClusterSight {
    std::optional<ClusterState> state;
    std::string statementState;  // the processlist's state, e.g. „Waiting to execute in isolation”
    std::optional<std::string> tablesPresent;  // how many of the eleven the node has, when it still answered
};

// How many of the eleven tables the node has now; read, like the state, on a
// node outside the primary component too.
Statement tablesPresentCount();

// The error as the cluster's, when the cluster caused it: the node out of the
// primary component or not synced, a certification conflict, a statement
// stuck waiting its turn in the cluster's order, the node gone. Nothing when
// the error is another's (a lock another program holds, a rejected statement)
// or the run's own refusal, which says what happened already.
std::optional<DatabaseError> clusterCause(const DatabaseError& error, const ClusterSight& sight);

inline constexpr std::string_view kNotStarted =
    "A kiszolgáló egy Galera-fürt tagja, de most nem vehet részt a fürt írásaiban, ezért a létrehozás el sem "
    "kezdődött: ";
inline constexpr std::string_view kStoppedBeforeDrops =
    "A létrehozás abbamaradt, mielőtt egyetlen táblát is törölt volna; a „parceldb” adatbázis táblái "
    "érintetlenek. A kiszolgáló egy Galera-fürt tagja, de most nem vehet részt a fürt írásaiban: ";
// Follows the state in both.
inline constexpr std::string_view kTakesWritesAdvice =
    ". A létrehozás csak a fürt elsődleges komponensében (Primary) levő, szinkronizált (Synced) csomóponton "
    "futhat. Indítsa újra egy ilyen csomóponton, vagy várja meg, amíg ez a csomópont újra a fürthöz tartozik "
    "és szinkronizál.";

// The run stopped part way because of the cluster: one of these, then (when the
// node still answered) kTablesPresent, the count and kTablesPresentEnd, then
// what to do, then the server's text.
inline constexpr std::string_view kClusterLeftNode =
    "A létrehozás a Galera-fürt miatt szakadt meg, nem egy másik program zárolása miatt: a csomópont kikerült "
    "a fürt elsődleges komponenséből (";
inline constexpr std::string_view kCertificationFailed =
    "A létrehozás a Galera-fürt miatt szakadt meg: a fürt egy másik csomóponton át érkezett, ütköző írás miatt "
    "elutasította a futás utasítását (tanúsítási ütközés, certification failure).";
// Followed by the statement's state as the processlist showed it, then kWaitedForClusterAdvice.
inline constexpr std::string_view kWaitedForCluster =
    "A létrehozás a Galera-fürt miatt szakadt meg, nem egy másik program zárolása miatt: az utasítása a "
    "fürtre várt (";
inline constexpr std::string_view kWaitedForClusterAdvice =
    "), amíg a várakozási ideje le nem telt. Ilyenkor a fürt többnyire megakadt: egy másik csomóponton át a táblákba író "
    "alkalmazás és a létrehozás egymásra várnak, és ezt sem a KILL, sem a kiszolgáló szokásos leállítása nem "
    "oldja fel. Állítsa le az alkalmazást, indítsa újra (szükség esetén erővel) a megakadt csomópontokat.";
inline constexpr std::string_view kNodeLost =
    "A létrehozás megszakadt: a kapcsolat a Galera-fürt csomópontjával megszakadt, a csomópont leállt vagy "
    "elérhetetlenné vált.";
inline constexpr std::string_view kTablesPresent = " A „parceldb” adatbázis tizenegy táblájából most ";
inline constexpr std::string_view kTablesPresentEnd = " van meg ezen a csomóponton.";
inline constexpr std::string_view kPartWayAdvice =
    " Ha a létrehozás már törölt táblát, az adatbázis félkész: a törölt táblák sorai a fent kiírt helyen "
    "maradtak meg. Indítsa újra a létrehozást a fürt egy elsődleges komponensben levő, szinkronizált "
    "(Primary, Synced) csomópontján: az a futás befejezi az adatbázist. Egy másik csomóponton futva legfeljebb "
    "félpercnyi várakozás után veszi át a megszakadt futás sorát.";

}  // namespace parceldb
