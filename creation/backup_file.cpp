#include "creation/backup_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace parceldb {
namespace {

constexpr std::size_t kWriteChunk = 1 << 20;
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;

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

BackupFile::BackupFile(std::string folder, std::string name)
    : folder_(std::move(folder)), path_(folder_ + "/" + name) {
    makeFolder(folder_);
    std::string pattern = path_ + ".XXXXXX";
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) throwErrno(errno);
    temporaryPath_ = pattern;
    if (fchmod(descriptor_, kFileMode) != 0) {
        const int error = errno;
        close(descriptor_);
        unlink(temporaryPath_.c_str());
        throwErrno(error);
    }
}

BackupFile::~BackupFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

void BackupFile::write(std::string_view bytes) {
    buffer_ += bytes;
    if (buffer_.size() >= kWriteChunk) flush();
}

void BackupFile::flush() {
    std::string_view rest = buffer_;
    while (!rest.empty()) {
        const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno);
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    buffer_.clear();
}

void BackupFile::commit() {
    flush();
    if (fsync(descriptor_) != 0) throwErrno(errno);
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) throwErrno(errno);
    const std::string base = path_.substr(0, path_.size() - (path_.ends_with(".sql") ? 4 : 0));
    for (int number = 1;; ++number) {
        const std::string candidate = number == 1 ? path_ : base + "-" + std::to_string(number) + ".sql";
        if (renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            path_ = candidate;
            break;
        }
        if (errno != EEXIST) throwErrno(errno);
    }
    temporaryPath_.clear();
    syncFolder(folder_);
}

}  // namespace parceldb
