#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "creation/signal_handlers.h"

namespace parceldb {

// Gives the file `from` the name `to` unless `to` exists; 0 or -1 with errno,
// as renameat2 with RENAME_NOREPLACE answers.
using RenameWithoutReplacing = int (*)(const char* from, const char* to);
int renameWithoutReplacing(const char* from, const char* to);

// A file that appears under its name whole or not at all: written under a
// temporary name in the same folder (NAME.XXXXXX, locked with flock while it
// is written), synced to disk, then renamed. Its first line, written and
// synced before anything else, says it is unfinished and names the temporary
// file; the commit makes it say the file is finished. Until commit() succeeds nothing
// of it is left behind, not even when a signal ends the program (see
// removeTemporaryBackupFile). The folder is made when missing (0700), the
// file is 0600. Every failure throws std::system_error whose code says why.
class BackupFile {
public:
    // `rename` is renameWithoutReplacing but in tests of the file systems
    // that refuse it.
    BackupFile(std::string folder, std::string name, RenameWithoutReplacing rename = renameWithoutReplacing);
    ~BackupFile();
    BackupFile(const BackupFile&) = delete;
    BackupFile& operator=(const BackupFile&) = delete;

    void write(std::string_view bytes);
    // Writes out the rest, syncs, and gives the file its name; an existing
    // file of that name is never replaced (the name gets a number instead).
    // Where the file system refuses such a rename (NFS, some FUSE file
    // systems), the file gets its name by a hard link, which never replaces
    // a file either, and loses its temporary name.
    void commit();
    // Where the file is, or will be once committed.
    const std::string& path() const { return path_; }

private:
    void flush();
    // False with errno set when a write fails.
    bool writeAll(std::string_view bytes);
    // False when `candidate` exists.
    bool giveName(const std::string& candidate);

    std::string folder_;
    std::string path_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    std::string buffer_;
    RenameWithoutReplacing rename_;
    bool linkInstead_ = false;
    std::size_t markLength_ = 0;
};

// Removes the temporary files that backups of this program left in `folder`
// when they were killed before they were done (parceldb-….sql.XXXXXX, ours,
// locked by no living writer, and beginning with the line that names the file
// as unfinished, which nothing but this program writes); returns their paths.
// Any other file, whatever its name, stays. A finished backup is
// never touched, nor a folder that cannot be read.
std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& folder);

// Removes the temporary file of the backup being written, if any. Safe to
// call from a signal handler: for a signal that ends the program.
void removeTemporaryBackupFile() noexcept;

// While it lives, a SIGINT, SIGTERM, SIGHUP or SIGQUIT whose usual action
// ends the program removes the backup's temporary file first, then ends the
// program as usual: for a front-end that has no other use for these signals.
class TemporaryBackupRemovedAtSignals {
public:
    TemporaryBackupRemovedAtSignals();

private:
    SignalHandlers handlers_;
};

}  // namespace parceldb
