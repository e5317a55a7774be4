#include "cli/invocation.h"

#include <QCommandLineParser>

#include "cli/argument_scan.h"
#include "cli/option_table.h"

namespace parceldb::cli {
namespace {

const std::vector<std::string> kOptionGroups{"client", "client-server", "client-mariadb", std::string(kProgramGroup)};

// What our own group may hold; the shared client groups hold much else.
constexpr std::string_view kProgramGroupNames[] = {"host",         "port",             "socket",    "user", "password",
                                                   "account-host", "account-password", "backup-dir"};

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

Invocation usageError(std::string message) {
    Invocation invocation;
    invocation.mode = Mode::UsageError;
    invocation.usageError = std::move(message);
    return invocation;
}

std::optional<std::string> valueOf(const QCommandLineParser& parser, std::string_view longName) {
    if (!parser.isSet(qText(longName))) return std::nullopt;
    return parser.value(qText(longName)).toStdString();
}

void addOptions(QCommandLineParser& parser) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.value == OptionValue::Optional) continue;  // taken out before
        QStringList names;
        if (!spec.shortName.empty()) names << qText(spec.shortName);
        names << qText(spec.longName);
        parser.addOption(QCommandLineOption(names, qText(spec.description),
                                            spec.value == OptionValue::Required ? qText(spec.valueName) : QString()));
    }
}

std::string parserError(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) return parser.errorText().toStdString();
    const QString& name = unknown.first();
    return "ismeretlen kapcsoló: " + std::string(name.size() == 1 ? "-" : "--") + name.toStdString();
}

}  // namespace

Invocation readInvocation(int argc, char** argv, const EnvironmentLookup& environment) {
    ScannedArguments scanned = scanArguments(argc, argv);
    if (scanned.error) return usageError(*scanned.error);

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addOptions(parser);
    if (!parser.parse(scanned.forParser)) return usageError(parserError(parser));
    if (!parser.positionalArguments().isEmpty()) {
        return usageError("váratlan argumentum: " + parser.positionalArguments().first().toStdString());
    }

    Invocation invocation;
    if (parser.isSet("help")) {
        invocation.mode = Mode::Help;
        return invocation;
    }
    if (parser.isSet("version")) {
        invocation.mode = Mode::Version;
        return invocation;
    }

    ConnectionChoices commandLine{valueOf(parser, "host"), std::nullopt, valueOf(parser, "socket"),
                                  valueOf(parser, "user"), scanned.password};
    if (const std::optional<std::string> port = valueOf(parser, "port")) {
        commandLine.port = portNumber(*port);
        if (!commandLine.port) return usageError("érvénytelen portszám: " + *port);
    }

    const OptionFileChoice files{parser.isSet("no-defaults"), valueOf(parser, "defaults-file"),
                                 valueOf(parser, "defaults-extra-file")};
    std::optional<std::string> accountHost = valueOf(parser, "account-host");
    std::optional<GivenPassword> accountPassword = scanned.accountPassword;
    std::optional<std::string> backupFolder = valueOf(parser, "backup-dir");
    try {
        const OptionFileContents contents = readOptionFiles(files, kOptionGroups, environment);
        invocation.warnings = contents.warnings;
        std::optional<std::string> fileAccountHost;
        std::optional<GivenPassword> fileAccountPassword;
        std::optional<std::string> fileBackupFolder;
        for (const OptionSetting& setting : contents.settings) {
            if (setting.group != kProgramGroup) continue;
            if (setting.name == "account-host") fileAccountHost = setting.value.value_or("");
            else if (setting.name == "account-password") fileAccountPassword = GivenPassword{setting.value};
            else if (setting.name == "backup-dir") fileBackupFolder = setting.value.value_or("");
            else if (!setting.loose && std::find(std::begin(kProgramGroupNames), std::end(kProgramGroupNames),
                                                 setting.name) == std::end(kProgramGroupNames)) {
                return usageError("ismeretlen beállítás (" + setting.origin + "): " + setting.name);
            }
        }
        if (!accountHost) accountHost = fileAccountHost;
        if (!accountPassword) accountPassword = fileAccountPassword;
        if (!backupFolder) backupFolder = fileBackupFolder;
        invocation.connection = resolveConnection(commandLine, environment, connectionChoices(contents.settings));
    } catch (const OptionFileError& error) {
        return usageError(error.what());
    }

    if (accountHost) {
        if (!isValidAccountHost(*accountHost)) {
            return usageError("az --account-host értéke nem gépnév, cím vagy gépnévminta: " + *accountHost);
        }
        invocation.account.host = *accountHost;
    }
    if (accountPassword) {
        invocation.account.password = accountPassword->text;
        invocation.askForAccountPassword = !accountPassword->text;
    }
    invocation.force = parser.isSet("force");

    // The backup: --no-backup, else the folder given, else the default one.
    if (!parser.isSet("no-backup") && !parser.isSet("print-sql") && !parser.isSet("check")) {
        if (!backupFolder) backupFolder = defaultBackupFolder(environment);
        if (!backupFolder || backupFolder->empty()) {
            return usageError("nincs mappa a biztonsági mentésnek (nem ismert a saját mappája): adja meg a "
                              "--backup-dir vagy a --no-backup kapcsolót");
        }
        invocation.backup.folder = *backupFolder;
    }
    if (parser.isSet("check")) {
        if (parser.isSet("print-sql") || parser.isSet("batch")) {
            return usageError("a --check nem használható a --batch vagy a --print-sql mellett");
        }
        invocation.mode = Mode::Check;
        return invocation;
    }

    if (parser.isSet("print-sql")) {
        if (accountPassword) {
            return usageError("a --print-sql nem írhat ki jelszót, ezért az --account-password mellett nem használható");
        }
        invocation.mode = Mode::PrintSql;
    } else if (parser.isSet("batch")) {
        invocation.mode = Mode::Batch;
    }
    return invocation;
}

}  // namespace parceldb::cli
