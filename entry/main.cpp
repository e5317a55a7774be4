// The program's one entry: reads the command line once, then hands over to
// the command-line front-end or to the window front-end, which it opens from
// its module only when a window is wanted.
#include <string>
#include <string_view>

#include "cli/exit_status.h"
#include "cli/front_end.h"
#include "cli/help_text.h"
#include "cli/invocation.h"
#include "cli/output.h"
#include "entry/window_module_loader.h"

namespace {

using parceldb::cli::Invocation;
using parceldb::cli::Mode;
using parceldb::cli::printToStandardError;

constexpr std::string_view kWindowNotInstalled =
    "parceldb-create: az ablakos felület nincs telepítve.\n"
    "Telepítése: sudo apt-get install parceldb-create-window\n"
    "Ablak nélkül, a parancssorból: parceldb-create --batch (a kapcsolók: parceldb-create --help)\n";
constexpr std::string_view kWindowNotLoaded = "parceldb-create: az ablakos felület nem tölthető be: ";
constexpr std::string_view kWindowPackage = "parceldb-create-window";

// A module left from another version of the program: handing it the request
// would have it misread, so the user is told which package puts it right.
std::string otherInterfaceText(const parceldb::WindowModule& window) {
    const std::string program = std::to_string(parceldb::kWindowInterfaceVersion);
    const std::string module = std::to_string(*window.otherInterfaceVersion);
    return "parceldb-create: az ablakos felület modulja (" + window.file + ") a(z) " + module +
           ". felületváltozathoz készült, ez a program a(z) " + program + ". változatot várja.\n"
           "A program változatához illő csomag telepítése: sudo apt-get install " + std::string(kWindowPackage) + "=" +
           PARCELDB_VERSION + "\n";
}

// Why an installed module gets nothing handed over; empty when it may.
std::string moduleFault(const parceldb::WindowModule& window) {
    if (window.otherInterfaceVersion) return otherInterfaceText(window);
    if (!window.entryPoint) return std::string(kWindowNotLoaded) + window.loadError + "\n";
    return "";
}

// A usage or option-file error of a window start goes to standard error and,
// when the window front-end is there, into a message box as well.
int reportUsageError(const Invocation& invocation, char* programPath) {
    const int status = parceldb::cli::runWithoutWindow(invocation);
    const parceldb::WindowModule window = parceldb::openWindowModule();
    if (!window.installed) return status;
    if (const std::string fault = moduleFault(window); !fault.empty()) {
        printToStandardError(fault);
        return status;
    }
    parceldb::WindowRequest request;
    request.programPath = programPath;
    request.usageError = "parceldb-create: " + invocation.usageError + "\n" + parceldb::cli::usageHint();
    window.entryPoint(request);
    return status;
}

int runWindow(const Invocation& invocation, char* programPath) {
    const parceldb::WindowModule window = parceldb::openWindowModule();
    if (!window.installed) {
        printToStandardError(kWindowNotInstalled);
        return parceldb::cli::kExitUsage;
    }
    if (const std::string fault = moduleFault(window); !fault.empty()) {
        printToStandardError(fault);
        return parceldb::cli::kExitFailed;
    }
    parceldb::WindowRequest request;
    request.programPath = programPath;
    request.start = {invocation.connection.options, invocation.connection.askForPassword, invocation.account,
                     invocation.askForAccountPassword, invocation.backup};
    return window.entryPoint(request);
}

}  // namespace

int main(int argc, char** argv) {
    const Invocation invocation = parceldb::cli::readInvocation(argc, argv);
    parceldb::cli::printWarnings(invocation);
    if (!invocation.asksForWindow) return parceldb::cli::runWithoutWindow(invocation);
    if (invocation.mode == Mode::UsageError) return reportUsageError(invocation, argv[0]);
    return runWindow(invocation, argv[0]);
}
