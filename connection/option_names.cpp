#include "connection/option_names.h"

#include <algorithm>

namespace parceldb {

std::string normalOptionName(std::string_view name) {
    std::string normal(name);
    std::transform(normal.begin(), normal.end(), normal.begin(), [](unsigned char c) {
        if (c == '_') return '-';
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return normal;
}

NameMatch matchOptionName(std::string_view name, std::span<const std::string_view> names) {
    const std::string normal = normalOptionName(name);
    if (std::find(names.begin(), names.end(), normal) != names.end()) return {NameMatchKind::Exact, normal};
    std::string candidates;
    std::string_view found;
    std::size_t count = 0;
    for (std::string_view candidate : names) {
        if (normal.empty() || !candidate.starts_with(normal)) continue;
        candidates += (count++ ? ", " : "") + std::string(candidate);
        found = candidate;
    }
    if (count == 0) return {NameMatchKind::Unknown, normal};
    if (count > 1) return {NameMatchKind::Ambiguous, candidates};
    return {NameMatchKind::Abbreviation, std::string(found)};
}

}  // namespace parceldb
