#include "support/other_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/private_server.h"

namespace parceldb::testing {
namespace {

constexpr std::string_view kDone = "other session: done";

}  // namespace

OtherSession::OtherSession(const std::string& client, const std::string& sql) {
    char path[] = "/tmp/parceldb-other-session-XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) throw std::runtime_error("no file for the other session's output");
    close(descriptor);
    outputPath_ = path;
    // The client reads its statements from the pipe and answers each at once.
    const std::string command =
        client + " --batch --unbuffered --skip-column-names > " + shellQuoted(outputPath_) + " 2>&1";
    input_ = popen(command.c_str(), "we");  // a program started meanwhile must not keep its input open
    if (!input_) throw std::runtime_error("cannot start the other session");
    std::fprintf(input_, "%s;\nSELECT '%s';\n", sql.c_str(), std::string(kDone).c_str());
    std::fflush(input_);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::string output = fileText(outputPath_);
        if (output.find("ERROR") != std::string::npos) {
            end();
            throw std::runtime_error("the other session failed: " + output);
        }
        if (output.find(kDone) != std::string::npos) return;
        if (std::chrono::steady_clock::now() > deadline) {
            end();
            throw std::runtime_error("the other session did not run in time: " + sql);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

OtherSession::~OtherSession() { end(); }

void OtherSession::end() {
    if (input_) pclose(input_);  // the client reads the end of its input, quits and exits
    input_ = nullptr;
    if (!outputPath_.empty()) std::remove(outputPath_.c_str());
    outputPath_.clear();
}

}  // namespace parceldb::testing
