/*
 * Turns the command line, the option files and the environment into one Invocation: a mode with
 * its settings, or a usage error with its message. The arguments are scanned first, then resolved
 * together with the files into one value per setting, and those values are checked before the mode
 * is chosen. Modes and plain switches are looked up in the scanned options, while settings with
 * values come from the resolved ones. Nothing here connects to a server or asks for a password;
 * the result only records what to ask for.
 */
#include "cli/invocation.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "cli/argument_scan.h"
#include "connection/option_table.h"

namespace parceldb::cli {
namespace {

// Starts from a fresh Invocation, so a refusal carries none of the settings gathered before it.
Invocation usageError(std::string message, bool asksForWindow = true) {
    Invocation invocation;
    invocation.mode = Mode::UsageError;
    invocation.usageError = std::move(message);
    invocation.asksForWindow = asksForWindow;
    return invocation;
}

// What our own options say beyond the connection.
struct ProgramChoices {
    std::optional<std::string> host;
    std::string hostSource;  // where the host was given, for messages
    std::optional<std::optional<std::string>> password;  // an inner nothing: ask for it
    std::optional<std::string> backupFolder;
    std::optional<std::string> keepCopies;
    std::string keepCopiesSource;
};

// Where a setting was given, as a message names it: `--name` on the command
// line, `name beállítás (GROUPS)` in an option file.
std::string sourceOf(std::string_view article, OptionId id, const ProgramSetting& setting) {
    const std::string name(optionSpec(id).longName);
    if (setting.group.empty()) return std::string(article) + " --" + name;
    return std::string(article) + " " + name + " beállítás (" + std::string(setting.group) + ")";
}

// The value of one of the program's own options, empty for its name alone;
// nothing when no source gave it.
std::optional<std::string> valueOf(const ResolvedOptions& resolved, OptionId id) {
    const auto found = resolved.program.find(id);
    if (found == resolved.program.end()) return std::nullopt;
    // An option given without a value yields "", which keeps it apart from one that was not given
    // at all.
    return found->second.value.value_or("");
}

ProgramChoices programChoices(const ResolvedOptions& resolved) {
    const std::map<OptionId, ProgramSetting>& settings = resolved.program;
    ProgramChoices own;
    own.host = valueOf(resolved, OptionId::AccountHost);
    // The at() cannot throw here, because valueOf has just found the same entry.
    if (own.host) own.hostSource = sourceOf("az", OptionId::AccountHost, settings.at(OptionId::AccountHost));
    // This does not go through valueOf, which would turn a missing value into "" and lose the
    // request to ask for the password.
    if (const auto password = settings.find(OptionId::AccountPassword); password != settings.end()) {
        own.password = password->second.value;
    }
    own.backupFolder = valueOf(resolved, OptionId::BackupDir);
    own.keepCopies = valueOf(resolved, OptionId::KeepCopies);
    if (own.keepCopies) own.keepCopiesSource = sourceOf("a", OptionId::KeepCopies, settings.at(OptionId::KeepCopies));
    return own;
}

// keep-copies=N: a whole number, 0 or more.
std::optional<std::size_t> copiesCount(const std::string& value) {
    // Nine digits reach 999999999 at most, which fits even a 32-bit unsigned long, so stoul cannot
    // throw. The digit test also refuses "-1", "+5" and " 5", which stoul would accept.
    if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return std::nullopt;
    }
    return std::stoul(value);
}

// The backup folder as the program prints it: `~` and `~/` at its start the
// home folder, as in option-file names (the shell leaves them alone after
// `=`), and a relative folder under the working folder. Nothing when the
// working folder cannot be named.
std::optional<std::string> absoluteFolder(const std::string& folder, const EnvironmentLookup& environment) {
    std::string path = expandedPath(folder, environment);
    if (!path.starts_with('/')) {
        std::error_code error;
        // Without its "./" the name joins cleanly: "./mentes" in /home/a becomes /home/a/mentes,
        // not /home/a/./mentes.
        const std::filesystem::path absolute =
            std::filesystem::absolute(path.starts_with("./") ? path.substr(2) : path, error);
        if (error) return std::nullopt;
        path = absolute.string();
    }
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    // Trailing slashes are gone by now, but a lone "/" keeps its only character.
    return path;
}

}  // namespace

// The first refusal or finished mode returns, so the order of the checks is also their precedence.
Invocation readInvocation(int argc, char** argv, const EnvironmentLookup& environment) {
    using enum OptionId;
    const ScannedArguments scanned = scanArguments(argc, argv);
    Invocation invocation;
    // The modes and the switches without a value come from the command line alone.
    const auto given = [&](OptionId id) {
        return std::any_of(scanned.options.begin(), scanned.options.end(),
                           [&](const GivenOption& option) { return option.spec->id == id; });
    };
    // Worked out before the first possible refusal, because each refusal passes it on.
    invocation.asksForWindow = std::none_of(kOptions.begin(), kOptions.end(), [&](const OptionSpec& spec) {
        return spec.effect == OptionEffect::Mode && given(spec.id);
    });
    const auto refused = [&](std::string message) { return usageError(std::move(message), invocation.asksForWindow); };
    if (scanned.error) return refused(*scanned.error);
    // Help and version are answered before the option files are resolved, so an error in those
    // files cannot block them. Help wins when both are given.
    if (given(Help)) {
        invocation.mode = Mode::Help;
        return invocation;
    }
    if (given(Version)) {
        invocation.mode = Mode::Version;
        return invocation;
    }

    ResolvedOptions resolved;
    try {
        resolved = resolveOptions(scanned.files, scanned.options, environment);
    } catch (const OptionReaderError& error) {
        return refused(error.what());
    } catch (const OptionError& error) {
        return refused(error.what());
    }
    invocation.connection = resolved.connection;
    invocation.warnings = resolved.warnings;
    // Printing the script is let through because it opens no connection.
    if (invocation.connection.options.transport == Transport::Pipe && !given(PrintSql)) {
        return refused("a PIPE kapcsolat (a Windows elnevezett csövei) ezen a rendszeren nem használható");
    }
    ProgramChoices own = programChoices(resolved);
    const std::optional<std::string> format = valueOf(resolved, Format);
    // With both options given the value of --drop-kept is taken, but that pair is refused further
    // down.
    invocation.keptCopy = valueOf(resolved, given(DropKept) ? DropKept : Restore).value_or("");

    if (own.host) {
        if (!isValidAccountHost(*own.host)) {
            return refused(own.hostSource + " értéke nem gépnév, cím vagy gépnévminta: " + *own.host);
        }
        invocation.account.host = *own.host;
    }
    if (own.password) {
        // Only a password that was given can be checked here; one still to be asked for is checked
        // after it is typed.
        if (*own.password && !isValidAccountPassword(**own.password)) {
            return refused("az --account-password értékében csak ékezet nélküli betű, számjegy, szóköz és "
                              "írásjel (ASCII) állhat");
        }
        invocation.account.password = *own.password;
        invocation.askForAccountPassword = !*own.password;
    }
    invocation.force = given(Force);
    if (own.keepCopies) {
        invocation.keepCopies = copiesCount(*own.keepCopies);
        if (!invocation.keepCopies) {
            return refused(own.keepCopiesSource + " értéke nem nemnegatív egész szám: " + *own.keepCopies);
        }
    }
    // Returns before the backup folder is settled, so a restore does not depend on a known home
    // folder. --batch beside it is accepted and changes nothing.
    if (given(Restore)) {
        if (given(ListKept) || given(DropKept) || given(PrintSql) || given(Check)) {
            return refused("a --restore nem használható a --list-kept, a --drop-kept, a --check vagy a --print-sql "
                           "mellett");
        }
        invocation.mode = Mode::Restore;
        return invocation;
    }

    // The backup: --no-backup, else the folder given, else the default one.
    const bool keptCopies = given(ListKept) || given(DropKept);
    if (!given(NoBackup) && !given(PrintSql) && !given(Check) && !keptCopies) {
        // Must come before the default is filled in: only a folder the user chose asks for the
        // export, and afterwards the two cases look the same.
        invocation.backup.exportKeptCopy = own.backupFolder.has_value();
        if (!own.backupFolder) own.backupFolder = defaultBackupFolder(environment);
        // An empty name comes from --backup-dir without text after the equals sign, and is refused
        // like an unknown home folder.
        if (!own.backupFolder || own.backupFolder->empty()) {
            return refused("nincs mappa a biztonsági mentésnek (nem ismert a saját mappája): adja meg a "
                           "--backup-dir vagy a --no-backup kapcsolót");
        }
        invocation.backup.folder = absoluteFolder(*own.backupFolder, environment);
        if (!invocation.backup.folder) {
            return refused("a biztonsági mentés mappája nem adható meg teljes elérési úttal, mert a munkamappa "
                           "nem érhető el: " + *own.backupFolder);
        }
    }
    if (keptCopies) {
        // At least one of the two is given here, so equality means both are.
        if (given(ListKept) == given(DropKept) || given(PrintSql) || given(Batch) || given(Check)) {
            return refused("a --list-kept és a --drop-kept egymás, a --batch, a --check és a --print-sql mellett "
                           "nem használható");
        }
        invocation.mode = given(ListKept) ? Mode::ListKept : Mode::DropKept;
        return invocation;
    }
    if (given(Check)) {
        if (given(PrintSql) || given(Batch)) {
            return refused("a --check nem használható a --batch vagy a --print-sql mellett");
        }
        invocation.mode = Mode::Check;
        if (format && *format != "text" && *format != "json") {
            return refused("a --format értéke text vagy json lehet, nem: " + *format);
        }
        // A missing format compares unequal to "json", so text is the default.
        invocation.checkAsJson = format == "json";
        return invocation;
    }
    if (format) return refused("a --format csak a --check mellett használható");

    if (given(PrintSql)) {
        // Tests whether the option was given, not whether it has a value, so a request to ask for
        // the password is refused too.
        if (own.password) {
            return refused("a --print-sql nem írhat ki jelszót, ezért az --account-password mellett nem használható");
        }
        invocation.mode = Mode::PrintSql;
    } else if (given(Batch)) {
        // With neither option the mode stays as a new Invocation has it.
        invocation.mode = Mode::Batch;
    }
    return invocation;
}

}  // namespace parceldb::cli
