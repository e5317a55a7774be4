/*
 * Reads environment variables and expands a leading `~` in a path, leaving the path unchanged when
 * no home directory is found.
 */
#include "connection/environment.h"

#include <pwd.h>

#include <cstdlib>

namespace parceldb {

std::optional<std::string> processEnvironment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    // A variable set to nothing gives an empty string, not nullopt.
    return std::string(value);
}

std::string expandedPath(const std::string& path, const EnvironmentLookup& environment) {
    if (!path.starts_with('~')) return path;
    const std::size_t slash = path.find('/');
    // For "~login/a.pem" the slash is at 6, so 5 characters from 1 give "login" and "/a.pem" is
    // appended below; "~/a.pem" gives an empty login.
    const std::string login = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home;
    if (login.empty()) {
        // Only HOME: without it (cron, services, `env -i`) there is no home,
        // whatever the password database says.
        home = environment("HOME").value_or("");
        if (home.empty()) return path;
    } else if (const passwd* entry = getpwnam(login.c_str()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        return path;
    }
    return home + (slash == std::string::npos ? "" : path.substr(slash));
}

}  // namespace parceldb
