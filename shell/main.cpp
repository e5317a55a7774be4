/*
 * Builds the application before the main window, since Qt widgets need it.
 */
#include "shell/Unit1_a.h"
#include "shell/application.h"

int main(int argc, char** argv) {
    parceldb::Application application(argc, argv);
    TForm1 mainWindow;  // runs the start-up check
    return application.run(mainWindow);
}
