// The program's one entry: reads the command line once, then hands over to
// the command-line front-end or to the window front-end.
#include "cli/front_end.h"
#include "cli/invocation.h"
#include "shell/window_front_end.h"

int main(int argc, char** argv) {
    const parceldb::cli::Invocation invocation = parceldb::cli::readInvocation(argc, argv);
    parceldb::cli::printWarnings(invocation);
    if (invocation.mode != parceldb::cli::Mode::Window) return parceldb::cli::runWithoutWindow(invocation);
    return parceldb::runWindowFrontEnd(argv[0], {invocation.connection.options, invocation.connection.askForPassword,
                                                 invocation.account, invocation.askForAccountPassword,
                                                 invocation.backup});
}
