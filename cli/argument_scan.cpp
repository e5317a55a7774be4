#include "cli/argument_scan.h"

#include <cstring>
#include <string_view>

#include "cli/option_table.h"

namespace parceldb::cli {
namespace {

const OptionSpec* findOption(std::string_view name, bool isShort) {
    for (const OptionSpec& spec : kOptions) {
        if ((isShort ? spec.shortName : spec.longName) == name) return &spec;
    }
    return nullptr;
}

// Leaves a single "x" where the secret was.
void hideSecret(char* secret) {
    const std::size_t length = std::strlen(secret);
    if (length == 0) return;
    secret[0] = 'x';
    std::memset(secret + 1, 0, length - 1);
}

class Scanner {
public:
    Scanner(int argc, char** argv) : argc_(argc), argv_(argv) {}

    ScannedArguments scan() {
        result_.forParser << QString::fromLocal8Bit(argv_[0]);
        bool optionsEnded = false;
        for (index_ = 1; index_ < argc_ && !result_.error; ++index_) {
            const std::string_view argument = argv_[index_];
            const bool afterBarePassword = lastWasBarePassword_;
            lastWasBarePassword_ = false;
            if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
                if (afterBarePassword) {
                    // Most likely `-p SECRET`: the secret must not be echoed back.
                    hideSecret(argv_[index_]);
                    fail("a jelszót szóköz nélkül kell a kapcsolóhoz írni (-pJELSZÓ vagy --password=JELSZÓ)");
                } else {
                    pass(argument);
                }
            } else if (argument == "--") {
                optionsEnded = true;
                pass(argument);
            } else if (argument.starts_with("--")) {
                scanLong(argument);
            } else {
                scanShort(argument);
            }
        }
        return std::move(result_);
    }

private:
    void pass(std::string_view argument) {
        result_.forParser << QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
    }
    void fail(std::string message) { result_.error = std::move(message); }

    // The next argument is the value of `option`.
    void passWithNextValue(std::string_view passed, std::string_view option) {
        if (index_ + 1 >= argc_) return fail("hiányzik a(z) " + std::string(option) + " kapcsoló értéke");
        pass(passed);
        pass(argv_[++index_]);
    }

    void takePassword(const OptionSpec& spec, char* value) {
        std::optional<GivenPassword>& target = spec.longName == "password" ? result_.password : result_.accountPassword;
        if (value) {
            target = GivenPassword{std::string(value)};
            hideSecret(value);
        } else {
            target = GivenPassword{};
            lastWasBarePassword_ = true;
        }
    }

    void scanLong(std::string_view argument) {
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(2, equals == std::string_view::npos ? argument.npos : equals - 2);
        const OptionSpec* spec = findOption(name, false);
        if (!spec) return pass(argument);  // the parser names it
        const std::string option = "--" + std::string(name);
        switch (spec->value) {
        case OptionValue::Optional:
            return takePassword(*spec, equals == std::string_view::npos ? nullptr : argv_[index_] + equals + 1);
        case OptionValue::None:
            if (equals != std::string_view::npos) return fail("a(z) " + option + " kapcsoló nem kap értéket");
            return pass(argument);
        case OptionValue::Required:
            if (equals != std::string_view::npos) return pass(argument);
            return passWithNextValue(argument, option);
        }
    }

    // A cluster such as -f, -uroot, -fpSECRET or -P 3307.
    void scanShort(std::string_view argument) {
        std::string passed = "-";
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const OptionSpec* spec = findOption(argument.substr(at, 1), true);
            if (!spec || spec->value == OptionValue::Required) {
                // An unknown letter is left for the parser to name.
                passed += argument.substr(at);
                if (spec && at + 1 == argument.size()) return passWithNextValue(passed, "-" + std::string(spec->shortName));
                return pass(passed);
            }
            if (spec->value == OptionValue::Optional) {
                if (passed != "-") pass(passed);
                return takePassword(*spec, at + 1 < argument.size() ? argv_[index_] + at + 1 : nullptr);
            }
            passed += argument[at];
        }
        pass(passed);
    }

    int argc_;
    char** argv_;
    int index_ = 1;
    bool lastWasBarePassword_ = false;
    ScannedArguments result_;
};

}  // namespace

ScannedArguments scanArguments(int argc, char** argv) { return Scanner(argc, argv).scan(); }

}  // namespace parceldb::cli
