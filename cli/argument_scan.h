#pragma once

#include <QStringList>

#include <optional>
#include <string>

#include "connection/option_precedence.h"

namespace parceldb::cli {

// The command line after the step QCommandLineParser cannot take: the
// options whose value is optional (-p, --password, --account-password) are
// taken out, and every option's need for a value is checked.
struct ScannedArguments {
    std::optional<GivenPassword> password;
    std::optional<GivenPassword> accountPassword;
    QStringList forParser;  // the program name and every other argument
    std::optional<std::string> error;
};

// Reads argv[0..argc). Every password value is overwritten in argv itself,
// as the `mariadb` client does, so that the process listing shows "x" instead.
ScannedArguments scanArguments(int argc, char** argv);

}  // namespace parceldb::cli
