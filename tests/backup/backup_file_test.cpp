// The backup file on its own: named without ever replacing a file, also where
// the file system refuses RENAME_NOREPLACE; and the temporary files that
// killed backups left behind, told apart from the living, the finished, and
// a user's own files of the same names.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "creation/backup_file.h"

namespace {

namespace fs = std::filesystem;

int refusedAs(int error) {
    errno = error;
    return -1;
}
int refusedAsInvalid(const char*, const char*) { return refusedAs(EINVAL); }
int refusedAsUnsupported(const char*, const char*) { return refusedAs(ENOSYS); }
int refusedAsDenied(const char*, const char*) { return refusedAs(EACCES); }

std::string contents(const fs::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class BackupFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    const fs::path folder_ = fs::path(PARCELDB_BACKUP_TEST_DIR) / "backup-file";
};

TEST_F(BackupFileTest, WhereTheRenameIsRefusedTheFileIsLinkedUnderItsNameAndNothingIsReplaced) {
    const struct {
        const char* why;
        parceldb::RenameWithoutReplacing rename;
    } cases[] = {{"the system's rename", parceldb::renameWithoutReplacing},
                 {"EINVAL (NFS)", refusedAsInvalid},
                 {"ENOSYS", refusedAsUnsupported}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        std::ofstream(folder_ / "parceldb-a.sql") << "earlier";
        std::ofstream(folder_ / "parceldb-a-2.sql") << "earlier 2";
        {
            parceldb::BackupFile file(folder_.string(), "parceldb-a.sql", c.rename);
            file.write("new");
            file.commit();
            EXPECT_EQ(file.path(), (folder_ / "parceldb-a-3.sql").string());
        }
        EXPECT_EQ(namesIn(folder_), (std::vector<std::string>{"parceldb-a-2.sql", "parceldb-a-3.sql", "parceldb-a.sql"}));
        EXPECT_EQ(contents(folder_ / "parceldb-a.sql"), "earlier");
        EXPECT_EQ(contents(folder_ / "parceldb-a-2.sql"), "earlier 2");
        const std::string written = contents(folder_ / "parceldb-a-3.sql");
        EXPECT_EQ(written.substr(written.find('\n') + 1), "new");
        EXPECT_TRUE(written.starts_with("-- parceldb-create: elkészült mentés")) << written;
        EXPECT_EQ(fs::hard_link_count(folder_ / "parceldb-a-3.sql"), 1u) << "the temporary name is gone";
    }
}

TEST_F(BackupFileTest, AnyOtherRefusalFailsWithItsReasonAndLeavesNothing) {
    try {
        parceldb::BackupFile file(folder_.string(), "parceldb-a.sql", refusedAsDenied);
        file.write("new");
        file.commit();
        ADD_FAILURE() << "the commit went through";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), EACCES);
    }
    EXPECT_TRUE(namesIn(folder_).empty());
}

// The temporary file a backup leaves when its process is killed after it has
// written `rows`: made by a child process that ends without cleaning up.
// The only file in `folder` whose name begins with `name`.
fs::path leftoverOfKilledBackup(const fs::path& folder, const std::string& name, const std::string& rows) {
    int channel[2];
    if (pipe(channel) != 0) throw std::system_error(errno, std::generic_category());
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        parceldb::BackupFile file(folder.string(), name);
        file.write(rows);
        std::string path;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with(name + ".")) path = entry.path().string();
        }
        (void)!::write(channel[1], path.data(), path.size());
        _exit(0);  // as a SIGKILL would: no destructor runs
    }
    close(channel[1]);
    std::string path;
    char buffer[512];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) path.append(buffer, got);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return path;
}

TEST_F(BackupFileTest, OnlyTheUnlockedTemporaryFilesOfKilledBackupsAreRemovedAndNamed) {
    // A finished backup, and a user's copies of it under names of the same shape.
    {
        parceldb::BackupFile finished(folder_.string(), "parceldb-db-3306-20261215-101500.sql");
        finished.write("rows");
        finished.commit();
    }
    const std::string finished = contents(folder_ / "parceldb-db-3306-20261215-101500.sql");
    const std::vector<std::pair<std::string, std::string>> kept{
        {"parceldb-db-3306-20261215-101500.sql", finished},
        {"parceldb-db-3306-20261215-101500-2.sql", "rows"},      // another
        {"parceldb-db-3306-20261215-101500.sql.backup", finished},  // the user's copy of a finished one
        {"parceldb-db-3306-20261215-101500.sql.before", "own rows"},
        {"parceldb-db-20261215-101500.sql.Dead12", "half"},     // a name like ours, not our making
        {"parceldb-db-20261215-101500.sql.Xy-z12", "half"},     // not mkostemp's letters
        {"parceldb-db-20261215-101500.sql.Xyz1234", "half"},    // seven of them
        {"other-db-20261215-101500.sql.Xyz123", "half"},        // not ours
        {"parceldb-db-20261215-101500.sql.Live12", "half"},     // a backup still being written
    };
    const fs::path killed = leftoverOfKilledBackup(folder_, "parceldb-db-20261215-101500.sql", "half");
    const fs::path killedElsewhere = leftoverOfKilledBackup(folder_, "parceldb-db2-3307-20261214-090000.sql", "");
    for (const auto& [name, text] : kept) {
        if (name != "parceldb-db-3306-20261215-101500.sql") std::ofstream(folder_ / name) << text;
    }
    ASSERT_FALSE(killed.empty());
    ASSERT_FALSE(killedElsewhere.empty());
    // The user's copy of a leftover, under a name of the same shape: its first line names another file.
    std::ofstream(folder_ / "parceldb-db-20261215-101500.sql.Copy12") << contents(killed);
    const int live = open((folder_ / "parceldb-db-20261215-101500.sql.Live12").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    const std::vector<std::string> removed = parceldb::removeLeftoverTemporaryFiles(folder_.string());
    close(live);
    std::vector<std::string> expectedRemoved{killed.string(), killedElsewhere.string()};
    std::sort(expectedRemoved.begin(), expectedRemoved.end());
    EXPECT_EQ(removed, expectedRemoved);
    std::vector<std::string> expected{"parceldb-db-20261215-101500.sql.Copy12"};
    for (const auto& [name, text] : kept) {
        expected.push_back(name);
        EXPECT_EQ(contents(folder_ / name), text) << name;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder_), expected);
    EXPECT_TRUE(parceldb::removeLeftoverTemporaryFiles((folder_ / "missing").string()).empty());
}

TEST_F(BackupFileTest, AFileBeingWrittenIsNotALeftoverAndGoesWhenAbandoned) {
    {
        parceldb::BackupFile file(folder_.string(), "parceldb-a.sql");
        file.write("rows");
        ASSERT_EQ(namesIn(folder_).size(), 1u);
        EXPECT_TRUE(parceldb::removeLeftoverTemporaryFiles(folder_.string()).empty());
        EXPECT_EQ(namesIn(folder_).size(), 1u);
    }
    EXPECT_TRUE(namesIn(folder_).empty());
}

}  // namespace
