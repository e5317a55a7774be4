#include "connection/option_files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace parceldb {
namespace {

// The client library's own limit on nested !include lines.
constexpr int kMaxIncludeDepth = 10;
constexpr std::string_view kLoosePrefix = "loose-";
// The client reads a line in pieces of at most this many bytes, the rest of a
// longer line as a line of its own.
constexpr std::size_t kLongestLine = 4093;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trimmedEnd(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return trimmedEnd(text);
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return lower;
}

// A `#` outside quotes starts a comment.
std::string_view withoutEndComment(std::string_view line) {
    char quote = 0;
    bool escaped = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if ((c == '\'' || c == '"') && !escaped) {
            if (!quote) quote = c;
            else if (quote == c) quote = 0;
        }
        if (!quote && c == '#') return line.substr(0, i);
        escaped = quote && c == '\\' && !escaped;
    }
    return line;
}

// Surrounding quotes go; \n \t \r \b \s \\ \" \' become their characters.
std::string unquotedValue(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 'n': result += '\n'; break;
        case 't': result += '\t'; break;
        case 'r': result += '\r'; break;
        case 'b': result += '\b'; break;
        case 's': result += ' '; break;
        case '\\': case '"': case '\'': result += next; break;
        default: result += '\\'; result += next;
        }
    }
    return result;
}

std::string optionName(std::string_view name) {
    std::string normal = lowerCase(name);
    std::replace(normal.begin(), normal.end(), '_', '-');
    return normal;
}

// Only HOME: without it (cron, services, `env -i`) the client reads no
// ~/.my.cnf, whatever the password database says.
std::string homeDirectory(const EnvironmentLookup& environment) {
    return environment("HOME").value_or("");
}

// A line the reader cannot take. In a file the user or the system names it
// ends the reading; in an included one it ends that file only, with a warning.
struct MalformedLine {
    std::string message;
};

constexpr std::string_view kInclude = "include";
constexpr std::string_view kIncludeDirectory = "includedir";

// `directive`: the line after its "!".
bool isInclude(std::string_view directive) {
    const std::string_view word = directive.substr(0, directive.find_first_of(" \t"));
    return word == kInclude || word == kIncludeDirectory;
}

class Reader {
public:
    Reader(const std::vector<std::string>& groups, const EnvironmentLookup& environment, OptionFileContents& contents)
        : environment_(environment), contents_(contents) {
        for (const std::string& group : groups) groups_.push_back(lowerCase(group));
    }

    // `required`: the user named this file, so it must be there.
    void readTopFile(const std::string& path, bool required) {
        try {
            readFile(path, required, 0);
        } catch (const MalformedLine& malformed) {
            throw OptionFileError(malformed.message);
        }
    }

private:
    void readFile(const std::string& path, bool required, int depth) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            if (required) throw OptionFileError("a(z) " + path + " beállításfájl nem nyitható meg");
            return;
        }
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IWOTH)) {
            contents_.warnings.push_back("a(z) " + path + " beállításfájlt bárki írhatja, ezért kimarad");
            return;
        }
        std::string group;  // none yet
        bool inGroup = false;
        std::string rawLine;
        for (int lineNumber = 1; std::getline(file, rawLine); ++lineNumber) {
            const std::string origin = path + ":" + std::to_string(lineNumber);
            // Where the client's reading is a quirk no one means, nothing is guessed.
            if (rawLine.size() > kLongestLine) {
                throw MalformedLine{"túl hosszú sor (legfeljebb " + std::to_string(kLongestLine) +
                                    " bájt lehet): " + origin};
            }
            if (rawLine.find('\0') != std::string::npos) throw MalformedLine{"nullás bájt a sorban: " + origin};
            const bool lastWithoutNewline = file.eof();
            const std::string_view line = trimmed(rawLine);
            if (line.empty() || line.front() == '#' || line.front() == ';') continue;
            if (line.front() == '!') {
                if (lastWithoutNewline && !isBlank(rawLine.back()) && isInclude(line.substr(1))) {
                    // The client would drop the path's last character here.
                    throw MalformedLine{"a fájl utolsó !include sora után nincs sorvége: " + origin};
                }
                if (!readDirective(trimmed(line.substr(1)), origin, depth)) return;
                continue;
            }
            if (line.front() == '[') {
                const std::size_t end = line.find(']');
                if (end == std::string_view::npos) {
                    malformed("hibás csoportsor: " + origin, depth);
                    return;
                }
                // Blanks before the name stay part of it: `[ client ]` is no client group.
                group = lowerCase(trimmedEnd(line.substr(1, end - 1)));
                inGroup = true;
                continue;
            }
            if (!inGroup) {
                malformed("beállítás csoport nélkül: " + origin, depth);
                return;
            }
            if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) continue;
            const std::string_view content = trimmed(withoutEndComment(line));
            if (content.empty()) continue;
            const std::size_t equals = content.find('=');
            // The client makes a name of its own of what follows a bare `=`.
            if (equals == 0) throw MalformedLine{"beállítás név nélkül: " + origin};
            OptionSetting setting{group, optionName(trimmed(content.substr(0, equals))), false, std::nullopt, origin};
            if (setting.name.starts_with(kLoosePrefix)) {
                setting.name.erase(0, kLoosePrefix.size());
                setting.loose = true;
            }
            if (equals != std::string_view::npos) setting.value = unquotedValue(trimmed(content.substr(equals + 1)));
            contents_.settings.push_back(std::move(setting));
        }
    }

    // The system's and the user's own files stop the program; an included
    // one is left from here on. Returns false: the file ends here.
    bool malformed(std::string message, int depth) {
        if (depth == 0) throw MalformedLine{std::move(message)};
        contents_.warnings.push_back(message + "; a fájl többi része kimarad");
        return false;
    }

    // `directive`: the line after its "!". Unknown directives are passed over,
    // as the client does. False when the rest of the file is to be left out.
    bool readDirective(std::string_view directive, const std::string& origin, int depth) {
        const std::size_t wordEnd = directive.find_first_of(" \t");
        const std::string_view word = directive.substr(0, wordEnd);
        if (word != kInclude && word != kIncludeDirectory) return true;
        const std::string name(trimmed(directive.substr(word.size())));
        if (name.empty()) return malformed("hibás !" + std::string(word) + " sor: " + origin, depth);
        if (depth + 1 > kMaxIncludeDepth) {
            contents_.warnings.push_back("a(z) !" + std::string(word) + " sor kimarad, mert túl mélyen ágyazódik: " +
                                         origin);
            return true;
        }
        if (word == kInclude) {
            readFile(expandedPath(name, environment_), false, depth + 1);
            return true;
        }
        // The client expands no `~` in a directory's name.
        const std::string& path = name;
        std::vector<std::string> files;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error)) {
            if (entry->path().extension() == ".cnf") files.push_back(entry->path().string());
        }
        if (error) return malformed("a(z) " + path + " mappa nem olvasható (" + origin + ")", depth);
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) readFile(file, false, depth + 1);
        return true;
    }

    std::vector<std::string> groups_;
    const EnvironmentLookup& environment_;
    OptionFileContents& contents_;
};

}  // namespace

std::optional<std::string> processEnvironment(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::vector<std::string> optionFilesToRead(const OptionFileChoice& choice, const EnvironmentLookup& environment) {
    if (choice.noDefaults) return {};
    // An empty --defaults-file= reads nothing at all, as in the client.
    if (choice.defaultsFile) {
        if (choice.defaultsFile->empty()) return {};
        return {namedFilePath(*choice.defaultsFile, environment)};
    }
    std::vector<std::string> files{"/etc/my.cnf", "/etc/mysql/my.cnf"};
    std::optional<std::string> serverHome = environment("MARIADB_HOME");
    if (!serverHome) serverHome = environment("MYSQL_HOME");
    if (serverHome) files.push_back(*serverHome + "/my.cnf");
    if (choice.extraFile && !choice.extraFile->empty()) files.push_back(namedFilePath(*choice.extraFile, environment));
    if (const std::string home = homeDirectory(environment); !home.empty()) files.push_back(home + "/.my.cnf");
    return files;
}

OptionFileContents readOptionFiles(const OptionFileChoice& choice, const std::vector<std::string>& groups,
                                   const EnvironmentLookup& environment) {
    std::vector<std::string> allGroups = groups;
    std::optional<std::string> suffix = choice.groupSuffix;
    if (!suffix) suffix = environment("MARIADB_GROUP_SUFFIX");
    if (!suffix) suffix = environment("MYSQL_GROUP_SUFFIX");
    if (suffix) {
        for (const std::string& group : groups) allGroups.push_back(group + *suffix);
    }
    OptionFileContents contents;
    Reader reader(allGroups, environment, contents);
    const std::optional<std::string> defaultsFile =
        choice.defaultsFile ? std::optional(namedFilePath(*choice.defaultsFile, environment)) : std::nullopt;
    const std::optional<std::string> extraFile =
        choice.extraFile ? std::optional(namedFilePath(*choice.extraFile, environment)) : std::nullopt;
    for (const std::string& file : optionFilesToRead(choice, environment)) {
        reader.readTopFile(file, file == defaultsFile || file == extraFile);
    }
    return contents;
}

std::string namedFilePath(const std::string& path, const EnvironmentLookup& environment) {
    const std::string home = homeDirectory(environment);
    if (!path.starts_with("~/") || home.empty()) return path;
    return home + path.substr(1);
}

std::string expandedPath(const std::string& path, const EnvironmentLookup& environment) {
    if (!path.starts_with('~')) return path;
    const std::size_t slash = path.find('/');
    const std::string login = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home;
    if (login.empty()) {
        home = homeDirectory(environment);
        if (home.empty()) return path;
    } else if (const passwd* entry = getpwnam(login.c_str()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    } else {
        return path;
    }
    return home + (slash == std::string::npos ? "" : path.substr(slash));
}

}  // namespace parceldb
