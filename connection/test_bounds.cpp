/*
 * Lets an environment variable shorten the program's time limits, in the form
 * name=seconds,name=seconds. boundSeconds parses the setting once, then answers each call with the
 * shortened limit or the caller's own; a malformed or lengthening setting throws
 * std::invalid_argument.
 */
#include "connection/test_bounds.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>

#include "connection/environment.h"

namespace parceldb {
namespace {

constexpr std::string_view kVariable = "PARCELDB_TEST_BOUNDS";

constexpr std::pair<std::string_view, Bound> kNames[] = {
    {"table-lock", Bound::TableLock},
    {"run-lock", Bound::RunLock},
    {"turn-lease", Bound::ClusterTurnLease},
    {"read", Bound::ServerRead},
};

[[noreturn]] void refuse(std::string_view setting, const std::string& why) {
    throw std::invalid_argument(std::string(kVariable) + "=" + std::string(setting) + ": " + why);
}

Bound boundNamed(std::string_view setting, std::string_view name) {
    for (const auto& [known, bound] : kNames) {
        if (name == known) return bound;
    }
    refuse(setting, "no bound is called „" + std::string(name) + "”");
}

}  // namespace

std::map<Bound, int> parsedTestBounds(std::string_view setting) {
    std::map<Bound, int> bounds;
    if (setting.empty()) return bounds;
    // The last pair has no comma after it: find gives npos, substr clamps the length, and the loop
    // ends. After "read=5," one more, empty pair follows and is refused.
    for (std::size_t start = 0, comma = 0; comma != std::string_view::npos; start = comma + 1) {
        comma = setting.find(',', start);
        const std::string_view pair = setting.substr(start, comma - start);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) refuse(setting, "„" + std::string(pair) + "” is no name=seconds");
        const Bound bound = boundNamed(setting, pair.substr(0, equals));
        const std::string_view digits = pair.substr(equals + 1);
        int seconds = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
        // The end check refuses trailing text such as "5s"; a number too large for int arrives as
        // an error.
        if (error != std::errc() || end != digits.data() + digits.size() || seconds < 1) {
            refuse(setting, "„" + std::string(digits) + "” is no whole number of seconds from 1 up");
        }
        if (!bounds.emplace(bound, seconds).second) refuse(setting, "a bound is named twice");
    }
    return bounds;
}

int boundSeconds(Bound bound, int programSeconds) {
    // Both statics are set on the first call, so later changes to the environment have no effect.
    static const std::optional<std::string> setting = processEnvironment(kVariable);
    static const std::map<Bound, int> shortened = setting ? parsedTestBounds(*setting) : std::map<Bound, int>{};
    const auto found = shortened.find(bound);
    if (found == shortened.end()) return programSeconds;
    // With a program limit of 30, read=5 gives 5, read=30 passes and read=40 throws.
    if (found->second > programSeconds) {
        refuse(*setting, std::to_string(found->second) + " s is longer than the program's own " +
                             std::to_string(programSeconds) + " s");
    }
    return found->second;
}

}  // namespace parceldb
