#pragma once

#include "connection/connection_settings.h"
#include "creation/account.h"
#include "creation/backup.h"

namespace parceldb {

// What the window front-end starts with: the connection and the account the
// command line and the option files chose, and the passwords still to ask for.
struct WindowStart {
    ConnectionOptions connection;
    bool askForPassword = false;
    AccountOptions account;
    bool askForAccountPassword = false;
    BackupOptions backup;
};

// Asks for the missing passwords in a dialog, then runs the splash and the
// main window. Returns the exit status; a cancelled dialog ends the program
// with 1 before anything is done.
int runWindowFrontEnd(char* programPath, WindowStart start);

}  // namespace parceldb
