// The backup file on its own: named without ever replacing a file, also where
// the file system refuses RENAME_NOREPLACE; and the temporary files that
// killed backups left behind, told apart from the living and the finished.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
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
        EXPECT_EQ(contents(folder_ / "parceldb-a-3.sql"), "new");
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

TEST_F(BackupFileTest, OnlyTheUnlockedTemporaryFilesOfKilledBackupsAreRemovedAndNamed) {
    const std::vector<std::string> kept{
        "parceldb-db-3306-20261215-101500.sql",         // a finished backup
        "parceldb-db-3306-20261215-101500-2.sql",       // another
        "parceldb-db-20261215-101500.sql.Xy-z12",       // not mkostemp's letters
        "parceldb-db-20261215-101500.sql.Xyz1234",      // seven of them
        "other-db-20261215-101500.sql.Xyz123",          // not ours
        "parceldb-db-20261215-101500.sql.Live12",       // a backup still being written
    };
    for (const std::string& name : kept) std::ofstream(folder_ / name) << "rows";
    std::ofstream(folder_ / "parceldb-db-20261215-101500.sql.Dead12") << "half";
    std::ofstream(folder_ / "parceldb-db2-3307-20261214-090000.sql.a1B2c3") << "half";
    const int live = open((folder_ / kept.back()).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    const std::vector<std::string> removed = parceldb::removeLeftoverTemporaryFiles(folder_.string());
    close(live);
    EXPECT_EQ(removed, (std::vector<std::string>{(folder_ / "parceldb-db-20261215-101500.sql.Dead12").string(),
                                                 (folder_ / "parceldb-db2-3307-20261214-090000.sql.a1B2c3").string()}));
    std::vector<std::string> expected = kept;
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
