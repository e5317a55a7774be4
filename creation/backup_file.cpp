#include "creation/backup_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace parceldb {
namespace {

constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr std::string_view kNameStart = "parceldb-";
constexpr std::string_view kTemporaryEnd = ".sql.XXXXXX";

// The first line of every file this program writes, written and synced
// before anything else: what tells a leftover of a killed backup from a file
// that merely has such a name. While the file is written the line names it;
// the commit overwrites it, in place, with a line of the same length.
constexpr std::string_view kUnfinishedMark = "-- parceldb-create: készülő mentés, ideiglenes neve: ";
constexpr std::string_view kFinishedMark = "-- parceldb-create: elkészült mentés";

std::string unfinishedLine(std::string_view temporaryName) {
    return std::string(kUnfinishedMark) + std::string(temporaryName) + "\n";
}

std::string finishedLine(std::size_t length) {
    std::string line(kFinishedMark);
    line.resize(length - 1, ' ');
    return line + "\n";
}

std::string_view baseName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// True when the file opened as `descriptor` begins with the line the program
// wrote into it while it was the temporary file `name`.
bool beginsWithUnfinishedLine(int descriptor, std::string_view name) {
    const std::string expected = unfinishedLine(name);
    std::string found(expected.size(), '\0');
    return pread(descriptor, found.data(), found.size(), 0) == static_cast<ssize_t>(found.size()) && found == expected;
}

// The temporary file being written, for a signal handler to remove: the path
// is written first, then marked as known.
char temporaryPathAtSignal[PATH_MAX];
volatile std::sig_atomic_t temporaryPathKnown = 0;

void knowAtSignal(const std::string& path) {
    if (path.size() >= sizeof temporaryPathAtSignal) return;
    std::memcpy(temporaryPathAtSignal, path.c_str(), path.size() + 1);
    temporaryPathKnown = 1;
}

void forgetAtSignal() { temporaryPathKnown = 0; }

// parceldb-….sql followed by mkostemp's six letters and digits.
bool isTemporaryName(std::string_view name) {
    if (!name.starts_with(kNameStart) || name.size() < kNameStart.size() + kTemporaryEnd.size()) return false;
    const std::string_view end = name.substr(name.size() - kTemporaryEnd.size());
    return end.substr(0, 5) == kTemporaryEnd.substr(0, 5) &&
           std::all_of(end.begin() + 5, end.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

[[noreturn]] void throwErrno(int error) { throw std::system_error(error, std::generic_category()); }

// mkdir -p, each folder made here being the owner's alone.
void makeFolder(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) throwErrno(errno);
        if (slash == std::string::npos) break;
    }
}

void syncFolder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) throwErrno(errno);
    const int synced = fsync(descriptor);
    const int error = errno;
    close(descriptor);
    if (synced != 0) throwErrno(error);
}

}  // namespace

int renameWithoutReplacing(const char* from, const char* to) {
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& folder) {
    std::vector<std::string> removed;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) return removed;
    while (const dirent* entry = readdir(listing.get())) {
        if (!isTemporaryName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        const int descriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) continue;
        struct stat status {};
        // A writer that still lives holds its lock; the lock of a killed one
        // went with it. (Opened for writing: on NFS the lock is a write lock.)
        // Only the line the program wrote first makes the file its own.
        const bool left = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                          status.st_uid == geteuid() && flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                          beginsWithUnfinishedLine(descriptor, entry->d_name);
        if (left && unlink(path.c_str()) == 0) removed.push_back(path);
        close(descriptor);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

void removeTemporaryBackupFile() noexcept {
    if (temporaryPathKnown) unlink(temporaryPathAtSignal);
}

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void removeThenEnd(int signal) {
    removeTemporaryBackupFile();
    std::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

TemporaryBackupRemovedAtSignals::TemporaryBackupRemovedAtSignals()
    : handlers_(kEndingSignals, removeThenEnd, SignalHandlers::Reads::resumed, SignalHandlers::Taking::whereUsual) {}

BackupFile::BackupFile(std::string folder, std::string name, RenameWithoutReplacing rename)
    : folder_(std::move(folder)), path_(folder_ + "/" + name), rename_(rename) {
    makeFolder(folder_);
    std::string pattern = path_ + ".XXXXXX";
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) throwErrno(errno);
    temporaryPath_ = pattern;
    knowAtSignal(temporaryPath_);
    markLength_ = unfinishedLine(baseName(temporaryPath_)).size();
    if (fchmod(descriptor_, kFileMode) != 0 || flock(descriptor_, LOCK_EX | LOCK_NB) != 0 ||
        !writeAll(unfinishedLine(baseName(temporaryPath_))) || fsync(descriptor_) != 0) {
        const int error = errno;
        forgetAtSignal();
        close(descriptor_);
        unlink(temporaryPath_.c_str());
        throwErrno(error);
    }
}

BackupFile::~BackupFile() {
    if (!temporaryPath_.empty()) {
        forgetAtSignal();
        unlink(temporaryPath_.c_str());
    }
    if (descriptor_ >= 0) close(descriptor_);
}

void BackupFile::write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() > kWriteChunk) {
        flush();
        if (bytes.size() >= kWriteChunk) {
            if (!writeAll(bytes)) throwErrno(errno);
            return;
        }
    }
    buffer_ += bytes;
}

void BackupFile::flush() {
    if (!writeAll(buffer_)) throwErrno(errno);
    buffer_.clear();
}

bool BackupFile::writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The file is closed once it has its name, so that its lock lasts as long as
// its temporary name.
void BackupFile::commit() {
    flush();
    const std::string finished = finishedLine(markLength_);
    const ssize_t marked = pwrite(descriptor_, finished.data(), finished.size(), 0);
    if (marked < 0) throwErrno(errno);
    if (marked != static_cast<ssize_t>(finished.size())) throwErrno(EIO);
    if (fsync(descriptor_) != 0) throwErrno(errno);
    const std::string base = path_.substr(0, path_.size() - (path_.ends_with(".sql") ? 4 : 0));
    for (int number = 1;; ++number) {
        const std::string candidate = number == 1 ? path_ : base + "-" + std::to_string(number) + ".sql";
        if (giveName(candidate)) {
            path_ = candidate;
            break;
        }
    }
    forgetAtSignal();
    temporaryPath_.clear();
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        const int error = errno;
        unlink(path_.c_str());
        throwErrno(error);
    }
    syncFolder(folder_);
}

bool BackupFile::giveName(const std::string& candidate) {
    if (!linkInstead_) {
        if (rename_(temporaryPath_.c_str(), candidate.c_str()) == 0) return true;
        if (errno == EEXIST) return false;
        if (errno != EINVAL && errno != ENOSYS) throwErrno(errno);
        linkInstead_ = true;
    }
    if (link(temporaryPath_.c_str(), candidate.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throwErrno(errno);
    }
    if (unlink(temporaryPath_.c_str()) != 0) {
        const int error = errno;
        unlink(candidate.c_str());
        throwErrno(error);
    }
    return true;
}

}  // namespace parceldb
