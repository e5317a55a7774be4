/*
 * Turns the end of a run into one log record. finish() completes what was gathered during the run
 * and passes it to writeRunRecord, which works out the user and the dropped tables, builds a
 * readable message and sends it to the journal along with the structured fields. When that send
 * fails, the same message goes to syslog. Exceptions are swallowed in both functions, so trouble
 * with logging leaves the run's own result alone.
 */
#include "creation/run_record.h"

#include <pwd.h>
#include <sys/uio.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace parceldb {
namespace {

constexpr const char* kIdentifier = "parceldb-create";

constexpr std::array<std::pair<RunEnd, std::string_view>, 4> kEndWords{{
    {RunEnd::completed, "completed"},
    {RunEnd::declined, "declined"},
    {RunEnd::failed, "failed"},
    {RunEnd::stopped, "stopped"},
}};

std::string_view endWord(RunEnd end) {
    for (const auto& [value, word] : kEndWords) {
        if (value == end) return word;
    }
    // Reached for a value outside the table, so that there is still a word to give.
    return "failed";
}

// The user the program runs as, and who became it through sudo.
std::string operatingSystemUser() {
    std::string user = std::to_string(getuid());
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    // The name lies in `buffer`, so it is copied before the function returns. With a failed lookup
    // or no entry for the uid, the number stays, as in "1000".
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) user = found->pw_name;
    if (const char* sudoUser = std::getenv("SUDO_USER")) user += " (sudo: " + std::string(sudoUser) + ")";
    return user;
}

std::string readableMessage(const RunRecord& record, std::string_view user, std::string_view dropped) {
    std::string message = "parceldb run " + std::string(endWord(record.end)) + ", exit status " +
                          std::to_string(record.exitStatus) + "; user " + std::string(user);
    if (!record.server.empty()) message += "; " + record.server;
    if (!dropped.empty()) message += "; dropped " + std::string(dropped);
    if (record.kept.where) message += "; kept in " + *record.kept.where;
    if (!record.failure.empty()) message += "; " + record.failure;
    return message;
}

}  // namespace

void writeRunRecord(const RunRecord& record) noexcept {
    try {
        const std::string user = operatingSystemUser();
        std::string dropped;
        std::uint64_t droppedRows = 0;
        for (const TableWithRows& table : record.dropped) {
            // Three rows in alresz and twelve in tulaj give "alresz:3,tulaj:12" and a sum of 15.
            dropped += (dropped.empty() ? "" : ",") + table.name + ":" + std::to_string(table.rows);
            droppedRows += table.rows;
        }
        const std::string message = readableMessage(record, user, dropped);
        std::vector<std::string> fields{
            "MESSAGE=" + message,
            "PRIORITY=" + std::to_string(record.end == RunEnd::failed ? LOG_ERR : LOG_NOTICE),
            "SYSLOG_IDENTIFIER=" + std::string(kIdentifier),
            "PARCELDB_OUTCOME=" + std::string(endWord(record.end)),
            "PARCELDB_EXIT_STATUS=" + std::to_string(record.exitStatus),
            "PARCELDB_OS_USER=" + user,
            "PARCELDB_LOGIN=" + record.login,
            "PARCELDB_SERVER=" + record.server,
            "PARCELDB_DROPPED_TABLES=" + dropped,
            "PARCELDB_DROPPED_ROWS=" + std::to_string(droppedRows),
        };
        if (record.kept.where) fields.push_back("PARCELDB_KEPT_IN=" + *record.kept.where);
        if (!record.failure.empty()) fields.push_back("PARCELDB_FAILURE=" + record.failure);
        std::vector<iovec> vector;
        // The entries point into the strings of `fields`, so they are made after the last
        // push_back, which could have moved those strings.
        for (std::string& field : fields) vector.push_back({field.data(), field.size()});
        if (sd_journal_sendv(vector.data(), static_cast<int>(vector.size())) >= 0) return;

        // No journal: one line to the system log, if one runs.
        openlog(kIdentifier, LOG_PID, LOG_USER);
        // The message is an argument to "%s", so a percent sign in an error text prints as it is.
        syslog(record.end == RunEnd::failed ? LOG_ERR : LOG_NOTICE, "%s", message.c_str());
        closelog();
    } catch (...) {
    }
}

void RunRecorder::finish(RunEnd end, int exitStatus, std::string_view failure) noexcept {
    if (written_) return;
    // Set before the work, so that a failed attempt is not repeated.
    written_ = true;
    try {
        // These two cannot throw and go first: if copying a string fails below, the record still
        // goes out with the right outcome and status.
        record_.end = end;
        record_.exitStatus = exitStatus;
        record_.failure = failure;
        record_.kept = kept;
    } catch (...) {
    }
    writeRunRecord(record_);
}

}  // namespace parceldb
