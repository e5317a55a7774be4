#include "cli/invocation.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "cli/argument_scan.h"
#include "connection/option_names.h"

namespace parceldb::cli {
namespace {

// The client's groups, and apart from them our own: a name is looked up
// among the client's options in the one and among ours in the other.
const std::vector<std::vector<std::string_view>> kGroupSets{
    std::vector<std::string_view>(std::begin(kClientGroups), std::end(kClientGroups)), {kProgramGroup}};
constexpr std::string_view kClientGroupsOrigin = "a mariadb kliens csoportjai";
constexpr std::string_view kProgramGroupOrigin = "[parceldb-create]";

// What our own group may hold: the connection's options and the account's.
const std::vector<std::string_view> kProgramGroupNames = [] {
    std::vector<std::string_view> names(std::begin(kConnectionOptionNames), std::end(kConnectionOptionNames));
    names.insert(names.end(), {"account-host", "account-password", "backup-dir", "keep-copies"});
    return names;
}();
constexpr std::string_view kYesNoPrefixes[] = {"skip-", "disable-", "enable-"};
constexpr std::string_view kModesWithoutWindow[] = {"batch", "print-sql", "check", "list-kept", "drop-kept", "restore", "help", "version"};

Invocation usageError(std::string message, bool asksForWindow = true) {
    Invocation invocation;
    invocation.mode = Mode::UsageError;
    invocation.usageError = std::move(message);
    invocation.asksForWindow = asksForWindow;
    return invocation;
}

// A line the option files cannot hold for this program. The message is Hungarian.
class OptionFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The full name of an option-file line, as the client's parser finds it
// among `names`: exactly, as a unique abbreviation, or after skip-,
// disable- or enable- (kept in front). Nothing for a loose name no one knows.
std::optional<std::string> fullName(const OptionLine& line, std::string_view origin,
                                    const std::vector<std::string_view>& names) {
    const std::string name = normalOptionName(line.name);
    NameMatch match = matchOptionName(name, names);
    std::string_view prefix;
    if (match.kind == NameMatchKind::Unknown) {
        for (std::string_view candidate : kYesNoPrefixes) {
            if (!name.starts_with(candidate)) continue;
            const NameMatch rest = matchOptionName(std::string_view(name).substr(candidate.size()), names);
            if (rest.kind != NameMatchKind::Unknown) {
                match = rest;
                prefix = candidate;
            }
        }
    }
    switch (match.kind) {
    case NameMatchKind::Exact:
    case NameMatchKind::Abbreviation: return std::string(prefix) + match.name;
    case NameMatchKind::Ambiguous:
        throw OptionFileError("nem egyértelmű beállítás (" + std::string(origin) + "): " + shownOptionWord(line.name) +
                              " (" + match.name + ")");
    case NameMatchKind::Unknown: break;
    }
    if (line.loose) return std::nullopt;
    throw OptionFileError("ismeretlen beállítás (" + std::string(origin) + "): " + shownOptionWord(line.name));
}

// What our own group and options say beyond the connection.
struct ProgramChoices {
    std::optional<std::string> host;
    std::string hostSource = "az --account-host";  // where the host was given, for messages
    std::optional<std::optional<std::string>> password;  // an inner nothing: ask for it
    std::optional<std::string> backupFolder;
    std::optional<std::string> keepCopies;
    std::string keepCopiesSource;
};

// keep-copies=N: a whole number, 0 or more.
std::optional<std::size_t> copiesCount(const std::string& value) {
    if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return std::nullopt;
    }
    return std::stoul(value);
}

bool isOurConnectionOption(std::string_view name) {
    for (std::string_view prefix : kYesNoPrefixes) {
        if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
    }
    return std::find(std::begin(kConnectionOptionNames), std::end(kConnectionOptionNames), name) !=
           std::end(kConnectionOptionNames);
}

// The options of one group set, in reading order, as the client applies
// them; our own group's account lines go to `own`.
void applyOptionLines(const std::vector<OptionLine>& lines, bool ours, ResolvedConnection& connection,
                      ProgramChoices& own) {
    static const std::vector<std::string_view> clientNames(std::begin(kClientOptionNames),
                                                           std::end(kClientOptionNames));
    const std::string_view origin = ours ? kProgramGroupOrigin : kClientGroupsOrigin;
    for (const OptionLine& line : lines) {
        const std::optional<std::string> name = fullName(line, origin, ours ? kProgramGroupNames : clientNames);
        if (!name) continue;
        if (*name == "account-host") {
            own.host = line.value.value_or("");
            own.hostSource = "az account-host beállítás (" + std::string(origin) + ")";
        }
        else if (*name == "account-password") own.password = line.value;
        else if (*name == "backup-dir") own.backupFolder = line.value.value_or("");
        else if (*name == "keep-copies") {
            own.keepCopies = line.value.value_or("");
            own.keepCopiesSource = "a keep-copies beállítás (" + std::string(origin) + ")";
        }
        else if (isOurConnectionOption(*name)) {
            try {
                applyConnectionOption(connection, *name, line.value, OptionSource::OptionFile);
            } catch (const OptionValueError& error) {
                throw OptionFileError(std::string(error.what()) + " (" + std::string(origin) + ")");
            }
        }
    }
}

// The backup folder as the program prints it: `~` and `~/` at its start the
// home folder, as in option-file names (the shell leaves them alone after
// `=`), and a relative folder under the working folder. Nothing when the
// working folder cannot be named.
std::optional<std::string> absoluteFolder(const std::string& folder, const EnvironmentLookup& environment) {
    std::string path = expandedPath(folder, environment);
    if (!path.starts_with('/')) {
        std::error_code error;
        const std::filesystem::path absolute =
            std::filesystem::absolute(path.starts_with("./") ? path.substr(2) : path, error);
        if (error) return std::nullopt;
        path = absolute.string();
    }
    while (path.size() > 1 && path.ends_with('/')) path.pop_back();
    return path;
}

}  // namespace

Invocation readInvocation(int argc, char** argv, const EnvironmentLookup& environment) {
    const ScannedArguments scanned = scanArguments(argc, argv);
    Invocation invocation;
    const auto given = [&](std::string_view name) {
        return std::any_of(scanned.options.begin(), scanned.options.end(),
                           [&](const GivenOption& option) { return option.name == name; });
    };
    invocation.asksForWindow =
        std::none_of(std::begin(kModesWithoutWindow), std::end(kModesWithoutWindow), given);
    const auto refused = [&](std::string message) { return usageError(std::move(message), invocation.asksForWindow); };
    if (scanned.error) return refused(*scanned.error);
    if (given("help")) {
        invocation.mode = Mode::Help;
        return invocation;
    }
    if (given("version")) {
        invocation.mode = Mode::Version;
        return invocation;
    }

    // The client's groups first, then our own, so that ours win.
    ProgramChoices own;
    std::optional<std::string> format;
    try {
        const OptionGroups groups = readOptionGroups(scanned.files, kGroupSets);
        invocation.warnings = groups.warnings;
        applyOptionLines(groups.options[0], false, invocation.connection, own);
        applyOptionLines(groups.options[1], true, invocation.connection, own);
    } catch (const OptionReaderError& error) {
        return refused(error.what());
    } catch (const OptionFileError& error) {
        return refused(error.what());
    }
    try {
        for (const GivenOption& option : scanned.options) {
            if (option.name == "account-host") {
                own.host = option.value;
                own.hostSource = "az --account-host";
            }
            else if (option.name == "account-password") own.password = option.value;
            else if (option.name == "backup-dir") own.backupFolder = option.value.value_or("");
            else if (option.name == "format") format = option.value.value_or("");
            else if (option.name == "drop-kept" || option.name == "restore") {
                invocation.keptCopy = option.value.value_or("");
            }
            else if (option.name == "keep-copies") {
                own.keepCopies = option.value.value_or("");
                own.keepCopiesSource = "a --keep-copies";
            }
            else if (option.name == "list-kept") continue;
            else applyConnectionOption(invocation.connection, option.name, option.value, OptionSource::CommandLine);
        }
    } catch (const OptionValueError& error) {
        return refused(error.what());
    }
    applyEnvironment(invocation.connection, environment);
    if (invocation.connection.options.transport == Transport::Pipe && !given("print-sql")) {
        return refused("a PIPE kapcsolat (a Windows elnevezett csövei) ezen a rendszeren nem használható");
    }

    if (own.host) {
        if (!isValidAccountHost(*own.host)) {
            return refused(own.hostSource + " értéke nem gépnév, cím vagy gépnévminta: " + *own.host);
        }
        invocation.account.host = *own.host;
    }
    if (own.password) {
        if (*own.password && !isValidAccountPassword(**own.password)) {
            return refused("az --account-password értékében csak ékezet nélküli betű, számjegy, szóköz és "
                              "írásjel (ASCII) állhat");
        }
        invocation.account.password = *own.password;
        invocation.askForAccountPassword = !*own.password;
    }
    invocation.force = given("force");
    if (own.keepCopies) {
        invocation.keepCopies = copiesCount(*own.keepCopies);
        if (!invocation.keepCopies) {
            return refused(own.keepCopiesSource + " értéke nem nemnegatív egész szám: " + *own.keepCopies);
        }
    }
    if (given("restore")) {
        if (given("list-kept") || given("drop-kept") || given("print-sql") || given("check")) {
            return refused("a --restore nem használható a --list-kept, a --drop-kept, a --check vagy a --print-sql "
                           "mellett");
        }
        invocation.mode = Mode::Restore;
        return invocation;
    }

    // The backup: --no-backup, else the folder given, else the default one.
    const bool keptCopies = given("list-kept") || given("drop-kept");
    if (!given("no-backup") && !given("print-sql") && !given("check") && !keptCopies) {
        invocation.backup.exportKeptCopy = own.backupFolder.has_value();
        if (!own.backupFolder) own.backupFolder = defaultBackupFolder(environment);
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
        if (given("list-kept") == given("drop-kept") || given("print-sql") || given("batch") || given("check")) {
            return refused("a --list-kept és a --drop-kept egymás, a --batch, a --check és a --print-sql mellett "
                           "nem használható");
        }
        invocation.mode = given("list-kept") ? Mode::ListKept : Mode::DropKept;
        return invocation;
    }
    if (given("check")) {
        if (given("print-sql") || given("batch")) {
            return refused("a --check nem használható a --batch vagy a --print-sql mellett");
        }
        invocation.mode = Mode::Check;
        if (format && *format != "text" && *format != "json") {
            return refused("a --format értéke text vagy json lehet, nem: " + *format);
        }
        invocation.checkAsJson = format == "json";
        return invocation;
    }
    if (format) return refused("a --format csak a --check mellett használható");

    if (given("print-sql")) {
        if (own.password) {
            return refused("a --print-sql nem írhat ki jelszót, ezért az --account-password mellett nem használható");
        }
        invocation.mode = Mode::PrintSql;
    } else if (given("batch")) {
        invocation.mode = Mode::Batch;
    }
    return invocation;
}

}  // namespace parceldb::cli
