#pragma once

#include <string>
#include <string_view>

namespace parceldb {

// A file that appears under its name whole or not at all: written under a
// temporary name in the same folder, synced to disk, then renamed. Until
// commit() succeeds nothing of it is left behind. The folder is made when
// missing (0700), the file is 0600. Every failure throws std::system_error
// whose code says why.
class BackupFile {
public:
    BackupFile(std::string folder, std::string name);
    ~BackupFile();
    BackupFile(const BackupFile&) = delete;
    BackupFile& operator=(const BackupFile&) = delete;

    void write(std::string_view bytes);
    // Writes out the rest, syncs, and gives the file its name; an existing
    // file of that name is never replaced (the name gets a number instead).
    void commit();
    // Where the file is, or will be once committed.
    const std::string& path() const { return path_; }

private:
    void flush();

    std::string folder_;
    std::string path_;
    std::string temporaryPath_;
    int descriptor_ = -1;
    std::string buffer_;
};

}  // namespace parceldb
