/*
 * Gets option-file settings by running an external reader program once for each set of groups and
 * parsing what it prints. readOptionGroups leads: it builds the arguments, runs the commands, then
 * checks each run before parsing its output. A failed run or unclear output throws
 * OptionReaderError, so a caller never receives a partial result.
 */
#include "connection/option_reader.h"

#include <cerrno>
#include <cstring>

#include "connection/captured_run.h"
#include "connection/option_names.h"

namespace parceldb {
namespace {

constexpr std::string_view kLoosePrefix = "loose-";

// A final newline adds no empty last line: "a\nb\n" gives two lines, while an empty line in the
// middle is kept.
std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        result.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return result;
}

std::string readerName(std::string_view program) { return "a beállításfájlok olvasója (" + std::string(program) + ")"; }

// The start error is looked at first, since a program that never started has no exit status to
// judge. ENOENT has its own message because the user can cure it by installing the package.
void checkRun(const CapturedRun& run, std::string_view program) {
    if (run.spawnError == ENOENT) {
        throw OptionReaderError("a beállításfájlokat a mariadb kliens saját olvasója, a(z) " + std::string(program) +
                                " olvassa, de az nincs meg: telepítse a(z) " + std::string(kOptionReaderPackage) +
                                " csomagot, vagy adja meg elsőként a --no-defaults kapcsolót");
    }
    if (run.spawnError != 0) {
        throw OptionReaderError(readerName(program) + " nem indítható: " + std::strerror(run.spawnError));
    }
    if (run.exited && run.exitStatus == 0) return;
    std::string said;
    // The program's error lines are joined with "; " so that the exception's message stays on one
    // line.
    for (const std::string& line : lines(run.errors)) said += (said.empty() ? "" : "; ") + line;
    const std::string ending = run.exited ? std::to_string(run.exitStatus) + " kóddal, hibával kilépett"
                                          : "a(z) " + std::to_string(run.signal) + ". jelzésre leállt";
    throw OptionReaderError(readerName(program) + " " + ending + (said.empty() ? "" : ": " + said));
}

}  // namespace

std::vector<std::string> optionReaderArguments(const OptionFileChoice& choice, std::span<const std::string_view> groups) {
    std::vector<std::string> arguments;
    if (choice.noDefaults) {
        arguments.emplace_back("--no-defaults");
    } else {
        // A choice that is set but empty is still passed on, as `--defaults-file=`, which differs
        // from leaving the argument out.
        if (choice.defaultsFile) arguments.push_back("--defaults-file=" + *choice.defaultsFile);
        if (choice.extraFile) arguments.push_back("--defaults-extra-file=" + *choice.extraFile);
        if (choice.groupSuffix) arguments.push_back("--defaults-group-suffix=" + *choice.groupSuffix);
    }
    // The group names go last, because the --defaults options must come first on the reader's
    // command line.
    arguments.insert(arguments.end(), groups.begin(), groups.end());
    return arguments;
}

std::vector<OptionLine> parsedOptionLines(std::string_view output) {
    // Has to be tested on the raw text: lines() gives the same result with or without the last
    // newline, so a cut-off final value would pass unnoticed. Empty output is valid and means no
    // options.
    if (!output.empty() && output.back() != '\n') {
        throw OptionReaderError("a beállításfájlok olvasójának kimenete nem sorvégjellel ér véget");
    }
    std::vector<OptionLine> options;
    for (const std::string& line : lines(output)) {
        if (!line.starts_with("--")) {
            throw OptionReaderError("a beállításfájlok egyik értékében sortörés áll (\\n), ezt az olvasójuk "
                                    "kimenete nem adja át egyértelműen; írja át az értéket");
        }
        const std::size_t equals = line.find('=');
        // Only the first `=` divides: `--port=3306` has it at 6, so the name is the 4 characters
        // from 2, and later ones stay in the value. A bare `--name` has no value, `--name=` an
        // empty one.
        OptionLine option{line.substr(2, equals == std::string::npos ? std::string::npos : equals - 2), false,
                          std::nullopt};
        if (equals != std::string::npos) option.value = line.substr(equals + 1);
        if (normalOptionName(option.name).starts_with(kLoosePrefix)) {
            // The prefix is recognised in the normal form but erased from the name as written; the
            // two have equal length, so `LOOSE_` is removed correctly.
            option.name.erase(0, kLoosePrefix.size());
            option.loose = true;
        }
        options.push_back(std::move(option));
    }
    return options;
}

OptionGroups readOptionGroups(const OptionFileChoice& choice,
                              const std::vector<std::vector<std::string_view>>& groupSets, std::string_view program) {
    OptionGroups groups;
    // Done before the early return, so that callers can index one list per group set even when no
    // files are read.
    groups.options.resize(groupSets.size());
    if (choice.noDefaults) return groups;
    std::vector<CapturedCommand> commands;
    // A printed line does not say which group it came from, so each set needs a run of its own to
    // keep the sets apart.
    for (const auto& set : groupSets) commands.push_back({std::string(program), optionReaderArguments(choice, set)});
    const std::vector<CapturedRun> runs = runCaptured(commands);
    for (std::size_t index = 0; index < runs.size(); ++index) {
        // Results are paired with group sets by index, so runs must stay in the order of the
        // commands.
        checkRun(runs[index], program);
        groups.options[index] = parsedOptionLines(runs[index].output);
    }
    // Each run reads the same files, so each warns alike: the first one's are kept.
    if (!runs.empty()) groups.warnings = lines(runs.front().errors);
    return groups;
}

}  // namespace parceldb
