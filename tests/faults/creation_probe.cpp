// Runs the creation once, as the window would, and prints what the user
// would see: each progress caption, the completion message, or the error.
// Exit status 0 after a completed run, 1 after an error.
//
//   creation_probe           logs in as the program does (no user name: the login's own)
//   creation_probe USER      logs in as USER, without a password
#include <cstdio>
#include <iostream>

#include "connection/connection.h"
#include "connection/database_error.h"
#include "connection/query.h"
#include "creation/creation_run.h"

namespace {

class PrintingProgress : public parceldb::CreationProgress {
public:
    void setProgressCaption(std::size_t step, std::string_view caption) override {
        std::cout << "label " << step << " " << caption << "\n";
    }
    void showWaitNotice(std::string_view notice) override { std::cout << "notice " << notice << "\n"; }
    void showTarget(std::string_view) override {}
    void showBackupLocation(std::string_view notice) override { std::cout << "backup " << notice << "\n"; }
    void showCompletionMessage(std::string_view message) override { std::cout << "message " << message << "\n"; }
    void closeMainWindow() override { std::cout << "close\n"; }
};

}  // namespace

int main(int argc, char** argv) {
    parceldb::ConnectionOptions options;
    if (argc > 1) options.user = argv[1];
    parceldb::Connection connection(parceldb::defaultClientLibraryNames(), options);
    parceldb::Query query(connection);
    PrintingProgress progress;
    try {
        parceldb::runCreation(query, progress);
        return 0;
    } catch (const parceldb::DatabaseError& error) {
        std::cout << "error " << error.errorNumber() << " " << error.what() << "\n";
        return 1;
    }
}
