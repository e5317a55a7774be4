#include "shell/start_up_check.h"

#include <exception>

#include "connection/connection.h"
#include "shell/Unit1b.h"
#include "shell/confirm_dialog.h"

namespace parceldb {

bool runStartUpCheck(Connection& connection) {
    if (AboutBox == nullptr) {
        AboutBox = new TAboutBox;
        AboutBox->exec();
    }
    // Opening the connection is the one failure the program handles itself.
    try {
        connection.open();
    } catch (const std::exception& error) {
        ConfirmDialog confirm(QString::fromUtf8(error.what()));
        return !confirm.askYes();
    }
    return true;
}

}  // namespace parceldb
