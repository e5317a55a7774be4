#pragma once

#include <string>
#include <vector>

namespace parceldb {

// One program to run: its absolute path (never looked up in PATH) and its
// arguments after argv[0].
struct CapturedCommand {
    std::string program;
    std::vector<std::string> arguments;
};

// What a program wrote and how it ended. The output stays in memory: it
// reaches no file, terminal or log.
struct CapturedRun {
    int spawnError = 0;  // errno of a start that failed (ENOENT: no such program); nothing else is set then
    bool exited = false;
    int exitStatus = 0;  // when exited
    int signal = 0;      // the signal that ended it, when not exited
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Starts every command at once, with this process's environment, standard
// input from /dev/null and both outputs through pipes, and waits for all of
// them. A child that is still running when this returns early is killed.
std::vector<CapturedRun> runCaptured(const std::vector<CapturedCommand>& commands);

}  // namespace parceldb
