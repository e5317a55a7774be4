#include "cli/argument_scan.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>

#include "connection/option_names.h"
#include "connection/option_table.h"

namespace parceldb::cli {
namespace {

// The client's options this program does not take: getopt_long must know
// them all the same, so that an abbreviation is ambiguous here where it is
// ambiguous for the client.
constexpr int kForeignOption = 0x10000;
// The client's options read before the others, like its option-file
// choices, that are of no use here either.
constexpr std::string_view kClientStartOptions[] = {"print-defaults"};

std::string_view foreignName(int code) {
    const auto index = static_cast<std::size_t>(code - kForeignOption);
    if (index < std::size(kClientOptionNames)) return kClientOptionNames[index];
    return kClientStartOptions[index - std::size(kClientOptionNames)];
}

// Leaves a single "x" where the secret was.
void hideSecret(char* secret) {
    const std::size_t length = std::strlen(secret);
    if (length == 0) return;
    secret[0] = 'x';
    std::memset(secret + 1, 0, length - 1);
}

// `--NAME=SECRET` where NAME, with `_` for `-`, in any case and with any
// `loose-` before it, is a beginning of a password option's name; `:` or a
// blank in place of `=` too (`--password:SECRET`), which no one takes but a
// listing would show all the same.
bool hidesLongPassword(char* word) {
    const std::string_view text = word;
    const std::size_t equals = text.find_first_of("=: \t");
    if (!text.starts_with("--") || equals == std::string_view::npos) return false;
    std::string name = normalOptionName(text.substr(2, equals - 2));
    if (name.starts_with("loose-")) name.erase(0, std::string_view("loose-").size());
    if (name.empty()) return false;
    for (const OptionSpec& spec : kOptions) {
        if (spec.secret && spec.longName.starts_with(name)) {
            hideSecret(word + equals + 1);
            return true;
        }
    }
    return false;
}

// `-pSECRET`, also behind letters that take no value (`-fpSECRET`).
void hideShortPassword(char* word) {
    if (word[0] != '-' || word[1] == '-') return;
    for (char* letter = word + 1; *letter; ++letter) {
        const OptionSpec* spec = optionLettered(*letter);
        if (spec && spec->secret) return hideSecret(letter + 1);
        if (!spec || spec->value != OptionValue::None) return;
    }
}

// Every word that carries a password, wherever it stands (after `--`, after
// a word that is no option, after a refused option), so that no process
// listing, message or window shows it.
void hideEveryPassword(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (!hidesLongPassword(argv[index])) hideShortPassword(argv[index]);
    }
}

int argumentKind(OptionValue value) {
    switch (value) {
    case OptionValue::None: return no_argument;
    case OptionValue::Required: return required_argument;
    case OptionValue::Optional:
    case OptionValue::Switch: return optional_argument;
    }
    return no_argument;
}

// getopt_long's tables: ours, then every other option of the client.
struct OptionTables {
    std::string shortOptions = "+:";  // stop at the first word; report a missing value as ':'
    std::vector<option> longOptions;

    OptionTables() {
        for (std::size_t index = 0; index < std::size(kOptions); ++index) {
            const OptionSpec& spec = kOptions[index];
            longOptions.push_back({spec.longName.data(), argumentKind(spec.value), nullptr, static_cast<int>(index)});
            if (spec.shortName.empty() || spec.shortName == "?") continue;
            shortOptions += spec.shortName;
            if (spec.value == OptionValue::Required) shortOptions += ":";
            if (spec.value == OptionValue::Optional) shortOptions += "::";
        }
        for (std::size_t index = 0; index < std::size(kClientOptionNames); ++index) {
            if (optionNamed(kClientOptionNames[index])) continue;
            longOptions.push_back({kClientOptionNames[index].data(), optional_argument, nullptr,
                                   kForeignOption + static_cast<int>(index)});
        }
        for (std::size_t index = 0; index < std::size(kClientStartOptions); ++index) {
            longOptions.push_back({kClientStartOptions[index].data(), optional_argument, nullptr,
                                   kForeignOption + static_cast<int>(std::size(kClientOptionNames) + index)});
        }
        longOptions.push_back({nullptr, 0, nullptr, 0});
    }
};

const OptionTables& optionTables() {
    static const OptionTables tables;
    return tables;
}

std::string longForm(const OptionSpec& spec) { return "--" + std::string(spec.longName); }

std::optional<std::string>* fileChoice(OptionFileChoice& files, OptionId id) {
    switch (id) {
    case OptionId::DefaultsFile: return &files.defaultsFile;
    case OptionId::DefaultsExtraFile: return &files.extraFile;
    case OptionId::DefaultsGroupSuffix: return &files.groupSuffix;
    default: return nullptr;
    }
}

// Sets the option-file choice that `argument` makes, unless it was made before.
bool takeFileChoice(std::string_view argument, OptionFileChoice& files) {
    for (const OptionSpec& spec : kOptions) {
        std::optional<std::string>* choice = fileChoice(files, spec.id);
        const std::string prefix = longForm(spec) + "=";
        if (choice && !*choice && argument.starts_with(prefix)) {
            *choice = std::string(argument.substr(prefix.size()));
            return true;
        }
    }
    return false;
}

// The option-file choices at the start, each once, always as --name=value;
// --no-defaults only first, and alone.
std::size_t scanLeadingChoices(int argc, char** argv, OptionFileChoice& files) {
    int index = 1;
    if (index < argc && argv[index] == longForm(optionSpec(OptionId::NoDefaults))) {
        files.noDefaults = true;
        return 2;
    }
    while (index < argc && takeFileChoice(argv[index], files)) ++index;
    return static_cast<std::size_t>(index);
}

// The name the user typed for the option getopt_long stopped at.
std::string typedOption(const char* argument) {
    const std::string_view text = argument;
    return std::string(text.substr(0, text.find('=')));
}

class Scanner {
public:
    Scanner(int argc, char** argv) : argc_(argc), argv_(argv) {}

    ScannedArguments scan() {
        const std::size_t first = scanLeadingChoices(argc_, argv_, result_.files);
        // getopt_long permutes the pointers only; the strings stay argv's, so
        // a value it hands back can be overwritten where `ps` reads it.
        arguments_.assign(argv_, argv_ + argc_);
        arguments_.erase(arguments_.begin() + 1, arguments_.begin() + static_cast<long>(first));
        for (std::size_t index = 1; index < arguments_.size(); ++index) {
            char* argument = arguments_[index];
            if (std::string_view(argument) == "--") break;
            if (std::string_view(argument) == "-?") arguments_[index] = const_cast<char*>("--help");
            else if (std::string_view(argument).starts_with("--")) asClientReadsName(argument);
            // `--loose-NAME` is --NAME to the client. The copy holds the word
            // outside argv; argv's own is cleared of passwords below.
            if (std::string_view(arguments_[index]).starts_with("--loose-")) {
                arguments_[index] = looseless_.emplace_back("--" + std::string(argument + 8)).data();
            }
        }
        arguments_.push_back(nullptr);
        const OptionTables& tables = optionTables();
        const int count = static_cast<int>(arguments_.size() - 1);
        optind = 0;  // a fresh scan: getopt_long forgets any earlier one
        opterr = 0;
        // Past a refused option the scan goes on: later passwords are still
        // hidden, and the options that choose a mode are still seen.
        while (true) {
            const int at = optind == 0 ? 1 : optind;
            int longIndex = -1;
            const int code = getopt_long(count, arguments_.data(), tables.shortOptions.c_str(),
                                         tables.longOptions.data(), &longIndex);
            if (code == -1) break;
            take(code, longIndex, at);
        }
        hideEveryPassword(argc_, argv_);
        if (optind < count) fail("váratlan argumentum: " + shownOptionWord(arguments_[static_cast<std::size_t>(optind)]));
        return std::move(result_);
    }

private:
    // The client takes a long option's name in any case, `_` for `-`.
    static void asClientReadsName(char* argument) {
        for (char* c = argument + 2; *c && *c != '='; ++c) {
            if (*c == '_') *c = '-';
            else if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
        }
    }

    // The first refusal is the one reported, on one line: a control
    // character of a quoted word shows as "?".
    void fail(std::string message) {
        if (result_.error) return;
        std::replace_if(message.begin(), message.end(), [](char c) { return c >= 0 && c < ' '; }, '?');
        result_.error = std::move(message);
    }

    void take(int code, int longIndex, int at) {
        const bool isLong = longIndex >= 0;
        const std::string typed = typedOption(arguments_[static_cast<std::size_t>(at)]);
        if (code == '?' || code == ':') return failOn(code, at, typed);
        if (code >= kForeignOption) {
            return fail("a(z) --" + std::string(foreignName(code)) +
                        " a mariadb kliens kapcsolója, erre ennek a programnak nincs szüksége");
        }
        const OptionSpec* spec =
            isLong ? &kOptions[static_cast<std::size_t>(code)] : optionLettered(static_cast<char>(code));
        if (!spec) return fail("ismeretlen kapcsoló: " + shownOptionWord(typed));
        if (spec->effect == OptionEffect::OptionFiles) {
            const std::string name = longForm(*spec);
            return fail("a(z) " + name + " csak a parancssor elején, minden más kapcsoló előtt" +
                        (spec->value == OptionValue::None ? "" : ", " + name + "=" + std::string(spec->valueName) + " alakban") +
                        " állhat");
        }
        GivenOption given{spec, optarg ? std::optional<std::string>(optarg) : std::nullopt};
        if (spec->secret) {
            if (optarg) {
                hideSecret(optarg);
            } else if (optind < static_cast<int>(arguments_.size()) - 1 && arguments_[static_cast<std::size_t>(optind)][0] != '-') {
                // Most likely `-p SECRET`: the secret must not be echoed back.
                hideSecret(arguments_[static_cast<std::size_t>(optind)]);
                return fail("a jelszót szóköz nélkül kell a kapcsolóhoz írni (-pJELSZÓ vagy --password=JELSZÓ)");
            }
        }
        result_.options.push_back(std::move(given));
    }

    // What getopt_long refused, in our words.
    void failOn(int code, int at, const std::string& typed) {
        const std::string_view argument = arguments_[static_cast<std::size_t>(at)];
        if (argument.starts_with("--")) {
            const NameMatch match = matchOptionName(std::string_view(typed).substr(2), allLongNames());
            const OptionSpec* spec = match.kind == NameMatchKind::Unknown || match.kind == NameMatchKind::Ambiguous
                                         ? nullptr
                                         : optionNamed(match.name);
            if (match.kind == NameMatchKind::Ambiguous) {
                return fail("nem egyértelmű kapcsoló: " + shownOptionWord(typed) + " (" + match.name + ")");
            }
            if (spec && code == ':') return fail("hiányzik a(z) --" + std::string(spec->longName) + " kapcsoló értéke");
            if (spec && argument.find('=') != std::string_view::npos) {
                return fail("a(z) --" + std::string(spec->longName) + " kapcsoló nem kap értéket");
            }
            return fail("ismeretlen kapcsoló: " + shownOptionWord(typed));
        }
        if (code == ':') return fail("hiányzik a(z) -" + std::string(1, static_cast<char>(optopt)) + " kapcsoló értéke");
        return fail("ismeretlen kapcsoló: -" + std::string(1, static_cast<char>(optopt)));
    }

    static const std::vector<std::string_view>& allLongNames() {
        static const std::vector<std::string_view> names = [] {
            std::vector<std::string_view> all;
            for (const option& entry : optionTables().longOptions) {
                if (entry.name) all.push_back(entry.name);
            }
            return all;
        }();
        return names;
    }

    int argc_;
    char** argv_;
    std::vector<char*> arguments_;
    std::deque<std::string> looseless_;
    ScannedArguments result_;
};

}  // namespace

ScannedArguments scanArguments(int argc, char** argv) { return Scanner(argc, argv).scan(); }

}  // namespace parceldb::cli
