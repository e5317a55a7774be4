#pragma once

#include <cstdio>
#include <string>

namespace parceldb::testing {

// Another program's session on a server, held open as a person would keep a
// mariadb prompt open: it runs its statements, then keeps its locks until it
// ends. It ends when end() is called or it is destroyed; the server then
// frees what the session held.
class OtherSession {
public:
    // `client` is the mariadb command line that logs in (ready for more
    // options). Returns once `sql` has run; throws when it fails or takes over 30 s.
    OtherSession(const std::string& client, const std::string& sql);
    ~OtherSession();
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;

    // The client says goodbye to the server and exits.
    void end();

private:
    std::string outputPath_;
    FILE* input_ = nullptr;
};

}  // namespace parceldb::testing
