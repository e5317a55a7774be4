#include "connection/option_precedence.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "connection/option_names.h"

namespace parceldb {
namespace {

// Where an option was given, in the order the sources are applied.
enum class OptionSource { ClientGroups, ProgramGroup, CommandLine, Environment };

constexpr std::string_view kYesNoPrefixes[] = {"skip-", "disable-", "enable-"};

std::string_view groupsNamed(OptionSource source) {
    switch (source) {
    case OptionSource::ClientGroups: return "a mariadb kliens csoportjai";
    case OptionSource::ProgramGroup: return "[parceldb-create]";
    default: return "";
    }
}

// A line of the client's groups is looked up among the client's names: an
// option those groups may give must be one of them.
static_assert(std::ranges::all_of(kOptions, [](const OptionSpec& spec) {
    return spec.groups != OptionFileGroups::All || std::ranges::find(kClientOptionNames, spec.longName) !=
                                                       std::ranges::end(kClientOptionNames);
}));

// The names a group's line is looked up among: in the client's groups all
// of the client's, in ours those of our options that it may hold.
std::span<const std::string_view> namesOf(OptionSource source) {
    static const std::vector<std::string_view> program = [] {
        std::vector<std::string_view> names;
        for (const OptionSpec& spec : kOptions) {
            if (spec.groups != OptionFileGroups::None) names.push_back(spec.longName);
        }
        return names;
    }();
    if (source == OptionSource::ClientGroups) return kClientOptionNames;
    return program;
}

// An option-file line as the client's parser reads it: its full name
// exactly, as a unique abbreviation, or after skip-, disable- or enable-.
// Nothing for a loose name no one knows, for one of the client's this
// program has no use for, and for one of the program's own written after
// such a prefix, which says nothing of it.
std::optional<GivenOption> givenByLine(const OptionLine& line, OptionSource source) {
    const std::string name = normalOptionName(line.name);
    const std::span<const std::string_view> names = namesOf(source);
    NameMatch match = matchOptionName(name, names);
    std::string_view negation;
    if (match.kind == NameMatchKind::Unknown) {
        for (std::string_view prefix : kYesNoPrefixes) {
            if (!name.starts_with(prefix)) continue;
            const NameMatch rest = matchOptionName(std::string_view(name).substr(prefix.size()), names);
            if (rest.kind != NameMatchKind::Unknown) {
                match = rest;
                negation = prefix;
            }
        }
    }
    const std::string groups(groupsNamed(source));
    if (match.kind == NameMatchKind::Ambiguous) {
        throw OptionError("nem egyértelmű beállítás (" + groups + "): " + shownOptionWord(line.name) + " (" +
                          match.name + ")");
    }
    if (match.kind == NameMatchKind::Unknown) {
        if (line.loose) return std::nullopt;
        throw OptionError("ismeretlen beállítás (" + groups + "): " + shownOptionWord(line.name));
    }
    const OptionSpec* spec = optionNamed(match.name);
    if (!spec || spec->groups == OptionFileGroups::None) return std::nullopt;
    if (source == OptionSource::ClientGroups && spec->groups != OptionFileGroups::All) return std::nullopt;
    if (!negation.empty() && spec->effect != OptionEffect::Connection) return std::nullopt;
    return GivenOption{spec, line.value, negation};
}

// Every source's options go through here: a connection option sets the
// connection, any other is kept for the program, a later one in its place.
void applyOption(ResolvedOptions& resolved, const GivenOption& given, OptionSource source) {
    const std::string_view groups = groupsNamed(source);
    if (given.spec->effect != OptionEffect::Connection) {
        resolved.program[given.spec->id] = {given.value, groups};
        return;
    }
    try {
        applyConnectionOption(resolved.connection, given, source == OptionSource::CommandLine);
    } catch (const OptionError& error) {
        if (groups.empty()) throw;
        throw OptionError(std::string(error.what()) + " (" + std::string(groups) + ")");
    }
}

}  // namespace

ResolvedOptions resolveOptions(const OptionFileChoice& files, std::span<const GivenOption> commandLine,
                               const EnvironmentLookup& environment) {
    static const std::vector<std::vector<std::string_view>> groupSets{
        std::vector<std::string_view>(std::begin(kClientGroups), std::end(kClientGroups)), {kProgramGroup}};
    ResolvedOptions resolved;
    std::set<OptionId> given;
    const OptionGroups groups = readOptionGroups(files, groupSets);
    resolved.warnings = groups.warnings;
    // In the order of groupSets: the client's groups, then our own.
    constexpr OptionSource kFileSources[] = {OptionSource::ClientGroups, OptionSource::ProgramGroup};
    for (std::size_t set = 0; set < std::size(kFileSources); ++set) {
        for (const OptionLine& line : groups.options[set]) {
            if (const std::optional<GivenOption> option = givenByLine(line, kFileSources[set])) {
                applyOption(resolved, *option, kFileSources[set]);
                given.insert(option->spec->id);
            }
        }
    }
    for (const GivenOption& option : commandLine) {
        applyOption(resolved, option, OptionSource::CommandLine);
        given.insert(option.spec->id);
    }
    for (const OptionSpec& spec : kOptions) {
        if (spec.variable.empty() || given.contains(spec.id)) continue;
        if (std::optional<std::string> value = environment(spec.variable)) {
            applyOption(resolved, {&spec, std::move(value)}, OptionSource::Environment);
        }
    }
    return resolved;
}

}  // namespace parceldb
