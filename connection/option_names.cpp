/*
 * Compares written option names with lists of full ones and masks what follows a secret option's
 * name in a word meant for a message. Both jobs go through normalOptionName, but it is applied to
 * the written side only, so the full names handed in must already be in lower case with dashes.
 */
#include "connection/option_names.h"

#include <algorithm>

#include "connection/option_table.h"

namespace parceldb {

// Each character becomes exactly one character, so positions in the result are valid in the
// original too; shownOptionWord relies on this when it skips six characters for `loose_`.
std::string normalOptionName(std::string_view name) {
    std::string normal(name);
    std::transform(normal.begin(), normal.end(), normal.begin(), [](unsigned char c) {
        if (c == '_') return '-';
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return normal;
}

namespace {

constexpr std::string_view kSeparators = "=: \t";
constexpr std::string_view kMask = "***";

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// How many characters of `word` spell a beginning of `name`, a `-` or `_`
// of the word that the name does not have passed over (`pass_word`).
std::size_t spelledLength(std::string_view word, std::string_view name) {
    std::size_t at = 0;
    std::size_t matched = 0;
    std::size_t spelled = 0;
    while (at < word.size() && matched < name.size()) {
        const char c = normalOptionName(word.substr(at, 1))[0];
        if (c == name[matched]) {
            ++matched;
            // Moves on a match only, so a passed-over dash counts once a later character matches:
            // `pass_word` gives 9, `pass-` gives 4.
            spelled = ++at;
        } else if (c == '-') {
            ++at;
        } else {
            break;
        }
    }
    // One letter alone names a password only when no other letter follows (`p Secret`).
    if (matched == 1 && spelled < word.size() && isNameCharacter(word[spelled])) return 0;
    return matched == 0 ? 0 : spelled;
}

}  // namespace

std::string shownOptionWord(std::string_view word) {
    std::size_t start = word.find_first_not_of('-');
    if (start == std::string_view::npos) return std::string(word);
    if (normalOptionName(word.substr(start, 6)) == "loose-") start += 6;
    const std::string_view name = word.substr(start);
    for (const OptionSpec& spec : kOptions) {
        if (!spec.secret) continue;
        std::size_t length = spelledLength(name, spec.longName);
        // A name of several words is a password's once its last word begins (`account-p`).
        const std::size_t lastWord = spec.longName.rfind('-');
        // For `account-password` the last dash is at 7, so at least 9 characters must be spelled:
        // `account-p` passes, `account-` does not.
        if (lastWord != std::string_view::npos && length < lastWord + 2) length = 0;
        if (length == 0 || length == name.size()) continue;
        // `--password=Secret` has start 2 and length 8, which gives `--password=***`; with no
        // separator the mask follows the name directly.
        std::string shown(word.substr(0, start + length));
        if (kSeparators.find(name[length]) != std::string_view::npos) shown += name[length];
        return shown + std::string(kMask);
    }
    return std::string(word);
}

NameMatch matchOptionName(std::string_view name, std::span<const std::string_view> names) {
    const std::string normal = normalOptionName(name);
    // Must come before the prefix search: `ssl` is a full name and also begins `ssl-ca`, which
    // would make it ambiguous.
    if (std::find(names.begin(), names.end(), normal) != names.end()) return {NameMatchKind::Exact, normal};
    std::string candidates;
    std::string_view found;
    std::size_t count = 0;
    for (std::string_view candidate : names) {
        // An empty name begins every candidate, so it is kept out and ends as Unknown.
        if (normal.empty() || !candidate.starts_with(normal)) continue;
        candidates += (count++ ? ", " : "") + std::string(candidate);
        found = candidate;
    }
    if (count == 0) return {NameMatchKind::Unknown, normal};
    if (count > 1) return {NameMatchKind::Ambiguous, candidates};
    return {NameMatchKind::Abbreviation, std::string(found)};
}

}  // namespace parceldb
