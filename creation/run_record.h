#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creation/tables_at_risk.h"

namespace parceldb {

// Where a run kept the rows it dropped: the run fills it in as it keeps them.
struct KeptRows {
    // The kept database's name, or the backup file's path.
    std::optional<std::string> where;
};

enum class RunEnd { completed, declined, failed, stopped };

// One run, as the system journal keeps it.
struct RunRecord {
    std::string login;   // the database login the connection was given
    std::string server;  // the line that names the server, once the run had it
    // The tables with the user's rows as the run's look counted them, once
    // the drops had begun.
    std::vector<TableWithRows> dropped;
    KeptRows kept;
    RunEnd end = RunEnd::completed;
    int exitStatus = 0;
    std::string failure;  // the error's text, for a failed or stopped run
};

// One structured record in the system journal (sd_journal_send) under the
// identifier parceldb-create, with the operating-system user besides;
// where no journal runs, one line to syslog(3). The fields, for
// `journalctl -t parceldb-create -o json`: PARCELDB_OUTCOME (completed,
// declined, failed, stopped), PARCELDB_EXIT_STATUS, PARCELDB_OS_USER,
// PARCELDB_LOGIN, PARCELDB_SERVER, PARCELDB_DROPPED_TABLES ("name:rows,…"),
// PARCELDB_DROPPED_ROWS, PARCELDB_KEPT_IN and PARCELDB_FAILURE. Never throws:
// a record that cannot be written does not stop or change a run.
void writeRunRecord(const RunRecord& record) noexcept;

// Gathers the record while a run goes, for both front-ends: each calls these
// from its side of the progress interface, passes `kept` to the run, and
// finishes once the run has ended.
class RunRecorder {
public:
    explicit RunRecorder(std::string login) { record_.login = std::move(login); }
    void targetShown(std::string_view line) { record_.server = line; }
    void lookedAt(const TablesAtRisk& atRisk) { atRisk_ = atRisk; }
    void dropsBegan() { record_.dropped = atRisk_.holdingRows; }
    // Written once; later calls do nothing.
    void finish(RunEnd end, int exitStatus, std::string_view failure = {}) noexcept;

    KeptRows kept;

private:
    RunRecord record_;
    TablesAtRisk atRisk_;
    bool written_ = false;
};

}  // namespace parceldb
