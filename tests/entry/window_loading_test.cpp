// Which paths of the program load the window front-end: the command line
// never maps a GUI library; only a start that wants a window opens the module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "shell/window_module.h"
#include "support/private_server.h"

namespace {

using parceldb::testing::fileText;
using parceldb::testing::ProgramResult;
using parceldb::testing::runProgram;
using parceldb::testing::sharedServer;
using parceldb::testing::Variables;

const std::string kProgram = PARCELDB_PROGRAM;
const std::string kNoServerSocket = "/nonexistent/parceldb/mysqld.sock";
const char* const kGuiLibraries[] = {"libQt6Gui", "libQt6Widgets", "libQt6DBus", "libX11", "libGL"};

// A fresh directory under the system's temporary one, removed with the object.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "parceldb-entry-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryDirectory() { std::filesystem::remove_all(path_); }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct LoadedRun {
    ProgramResult result;
    std::set<std::string> libraries;  // every shared object the loader initialised
};

// Runs the program with the loader's record of every library it loads
// (LD_DEBUG=libs, written to a file of the program's own).
LoadedRun runRecorded(const std::string& program, const std::vector<std::string>& arguments, Variables variables) {
    TemporaryDirectory record;
    variables["LD_DEBUG"] = "libs";
    variables["LD_DEBUG_OUTPUT"] = (record.path() / "libs").string();
    LoadedRun run{runProgram(program, arguments, variables), {}};
    for (const auto& entry : std::filesystem::directory_iterator(record.path())) {
        std::istringstream lines(fileText(entry.path().string()));
        for (std::string line; std::getline(lines, line);) {
            const std::string::size_type at = line.find("calling init: ");
            if (at != std::string::npos) run.libraries.insert(line.substr(at + 14));
        }
    }
    if (run.libraries.empty()) throw std::runtime_error("the loader recorded no library");
    return run;
}

std::vector<std::string> guiLibrariesAmong(const std::set<std::string>& libraries) {
    std::vector<std::string> found;
    for (const std::string& library : libraries) {
        const std::string name = std::filesystem::path(library).filename().string();
        for (const char* gui : kGuiLibraries) {
            if (name.rfind(gui, 0) == 0) found.push_back(name);
        }
    }
    return found;
}

// A copy of the program as an installation lays it out under `prefix`
// (bin/parceldb-create), with no window module beside it.
std::filesystem::path installedProgram(const TemporaryDirectory& prefix) {
    const std::filesystem::path program = prefix.path() / "bin" / "parceldb-create";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(kProgram, program);
    return program;
}

// No display anywhere: a window front-end would have nothing to open.
Variables withoutDisplay() { return {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}}; }

struct CommandLinePath {
    const char* name;
    std::vector<std::string> arguments;
    int status;
};

TEST(WindowLoadingTest, NoCommandLinePathMapsAGuiLibrary) {
    const std::string socket = "--socket=" + sharedServer().socketPath();
    const CommandLinePath paths[] = {
        {"--help", {"--help"}, 0},
        {"--version", {"--version"}, 0},
        {"--print-sql", {"--no-defaults", "--print-sql"}, 0},
        {"usage error of --batch", {"--batch", "--no-such-option"}, 2},
        {"option-file error of --batch", {"--defaults-file=/nonexistent/parceldb.cnf", "--batch"}, 2},
        {"--batch without a server", {"--no-defaults", "--batch", "--socket=" + kNoServerSocket}, 1},
        {"--batch --force, a whole run", {"--no-defaults", "--batch", "--force", socket}, 0},
    };
    for (const CommandLinePath& path : paths) {
        SCOPED_TRACE(path.name);
        const LoadedRun run = runRecorded(kProgram, path.arguments, withoutDisplay());
        EXPECT_EQ(run.result.status, path.status) << run.result.err;
        EXPECT_EQ(guiLibrariesAmong(run.libraries), std::vector<std::string>{});
        std::cout << "[ libraries ] " << path.name << ": " << run.libraries.size() << "\n";
    }
}

// The counterpart that shows the record catches them: a window start's usage
// error opens the window front-end (to show the error in a box, which without
// a display it does not), and with it the GUI libraries.
TEST(WindowLoadingTest, AWindowStartsUsageErrorOpensTheWindowFrontEnd) {
    const LoadedRun run = runRecorded(kProgram, {"--no-such-option"}, withoutDisplay());
    EXPECT_EQ(run.result.status, 2);
    EXPECT_EQ(run.result.err, "parceldb-create: ismeretlen kapcsoló: --no-such-option\nRészletek: parceldb-create --help\n");
    const std::vector<std::string> gui = guiLibrariesAmong(run.libraries);
    EXPECT_NE(std::find_if(gui.begin(), gui.end(), [](const std::string& name) { return name.rfind("libQt6Widgets", 0) == 0; }),
              gui.end());
}

// The program copied where no window module lies beside it, as
// parceldb-create installed without parceldb-create-window.
TEST(WindowLoadingTest, AWindowStartWithoutTheWindowModuleSaysHowToGetItAndExitsWithTwo) {
    TemporaryDirectory prefix;
    const std::filesystem::path program = installedProgram(prefix);
    const LoadedRun window = runRecorded(program.string(), {"--no-defaults", "--socket=" + kNoServerSocket}, {});
    EXPECT_EQ(window.result.status, 2);
    EXPECT_EQ(window.result.out, "");
    EXPECT_EQ(window.result.err,
              "parceldb-create: az ablakos felület nincs telepítve.\n"
              "Telepítése: sudo apt-get install parceldb-create-window\n"
              "Ablak nélkül, a parancssorból: parceldb-create --batch (a kapcsolók: parceldb-create --help)\n");
    EXPECT_EQ(guiLibrariesAmong(window.libraries), std::vector<std::string>{});

    // A usage error of a window start then has only standard error.
    const ProgramResult usage = runProgram(program.string(), {"--no-such-option"}, {});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, "parceldb-create: ismeretlen kapcsoló: --no-such-option\nRészletek: parceldb-create --help\n");
}

// A module file the loader cannot open (a damaged installation): the
// loader's own words, and status 1.
TEST(WindowLoadingTest, AWindowModuleThatCannotBeLoadedIsReportedWithTheLoadersWords) {
    TemporaryDirectory prefix;
    const std::filesystem::path program = installedProgram(prefix);
    const std::filesystem::path module =
        (program.parent_path() / PARCELDB_WINDOW_MODULE_DIRECTORY / "parceldb-create-window.so").lexically_normal();
    std::filesystem::create_directories(module.parent_path());
    {
        std::ofstream damaged(module);
        damaged << "not a shared object\n";
    }
    const ProgramResult result = runProgram(program.string(), {"--no-defaults", "--socket=" + kNoServerSocket}, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("parceldb-create: az ablakos felület nem tölthető be: " + module.string() + ":", 0), 0u)
        << result.err;
}

// A module beside the program that was built for another interface version
// is refused before anything is handed to it: the message names both
// versions and the package, and the status is 1. The stand-in of the
// program's own version shows that a module placed this way is reached.
TEST(WindowLoadingTest, AWindowModuleOfAnotherInterfaceVersionIsRefused) {
    const std::string own = std::to_string(parceldb::kWindowInterfaceVersion);
    const auto refusal = [&own](const std::string& module, const std::string& other) {
        return "parceldb-create: az ablakos felület modulja (" + module + ") a(z) " + other +
               ". felületváltozathoz készült, ez a program a(z) " + own + ". változatot várja.\n"
               "A program változatához illő csomag telepítése: sudo apt-get install parceldb-create-window=" +
               PARCELDB_VERSION + "\n";
    };
    struct Case {
        const char* name;
        const char* standIn;
        int status;
        std::string other;  // the module's version the refusal names; empty: handed over
    };
    const Case cases[] = {
        {"the program's own version", PARCELDB_STAND_IN_WINDOW_SAME, 7, ""},
        {"the next version", PARCELDB_STAND_IN_WINDOW_NEXT, 1,
         std::to_string(parceldb::kWindowInterfaceVersion + 1)},
        {"a module from before the versions", PARCELDB_STAND_IN_WINDOW_UNVERSIONED, 1,
         std::to_string(parceldb::kUnversionedWindowInterface)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory prefix;
        const std::filesystem::path program = installedProgram(prefix);
        const std::filesystem::path module =
            (program.parent_path() / PARCELDB_WINDOW_MODULE_DIRECTORY / "parceldb-create-window.so").lexically_normal();
        std::filesystem::create_directories(module.parent_path());
        std::filesystem::copy_file(c.standIn, module);
        const ProgramResult result =
            runProgram(program.string(), {"--no-defaults", "--socket=" + kNoServerSocket}, withoutDisplay());
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.other.empty() ? "stand-in window module: the request reached it\n"
                                              : refusal(module.string(), c.other));

        // A usage error is shown in the module's box only by a module that may take it.
        const ProgramResult usage = runProgram(program.string(), {"--no-such-option"}, withoutDisplay());
        const std::string usageError = "parceldb-create: ismeretlen kapcsoló: --no-such-option\nRészletek: parceldb-create --help\n";
        EXPECT_EQ(usage.status, 2);
        EXPECT_EQ(usage.err, usageError + (c.other.empty() ? "stand-in window module: the request reached it\n"
                                                           : refusal(module.string(), c.other)));
    }
}

}  // namespace
