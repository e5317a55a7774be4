#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace parceldb {

// An environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;
// The process's own environment.
std::optional<std::string> processEnvironment(std::string_view name);

// `~` (from HOME only) or `~login` at the start of a path, as the client
// expands it in an option file; the shell leaves it alone after `=`.
std::string expandedPath(const std::string& path, const EnvironmentLookup& environment);

}  // namespace parceldb
