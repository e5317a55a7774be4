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

std::string_view trimmed(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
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

std::string homeDirectory(const EnvironmentLookup& environment) {
    if (std::optional<std::string> home = environment("HOME"); home && !home->empty()) return *home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

class Reader {
public:
    Reader(const std::vector<std::string>& groups, OptionFileContents& contents)
        : contents_(contents) {
        for (const std::string& group : groups) groups_.push_back(lowerCase(group));
    }

    // `required`: the user named this file, so it must be there.
    void readFile(const std::string& path, bool required, int depth) {
        if (depth > kMaxIncludeDepth) {
            throw OptionFileError("túl mélyen egymásba ágyazott !include sorok: " + path);
        }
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
        std::string rawLine;
        for (int lineNumber = 1; std::getline(file, rawLine); ++lineNumber) {
            const std::string origin = path + ":" + std::to_string(lineNumber);
            const std::string_view line = trimmed(rawLine);
            if (line.empty() || line.front() == '#' || line.front() == ';') continue;
            if (line.front() == '!') {
                readDirective(line, path, depth);
                continue;
            }
            if (line.front() == '[') {
                const std::size_t end = line.find(']');
                if (end == std::string_view::npos) throw OptionFileError("hibás csoportsor: " + origin);
                group = lowerCase(trimmed(line.substr(1, end - 1)));
                continue;
            }
            if (group.empty()) throw OptionFileError("beállítás csoport nélkül: " + origin);
            if (std::find(groups_.begin(), groups_.end(), group) == groups_.end()) continue;
            const std::string_view content = trimmed(withoutEndComment(line));
            if (content.empty()) continue;
            const std::size_t equals = content.find('=');
            OptionSetting setting{group, optionName(trimmed(content.substr(0, equals))), false, std::nullopt, origin};
            if (setting.name.starts_with(kLoosePrefix)) {
                setting.name.erase(0, kLoosePrefix.size());
                setting.loose = true;
            }
            if (equals != std::string_view::npos) setting.value = unquotedValue(trimmed(content.substr(equals + 1)));
            contents_.settings.push_back(std::move(setting));
        }
    }

private:
    void readDirective(std::string_view line, const std::string& path, int depth) {
        constexpr std::string_view kIncludeDirectory = "!includedir";
        constexpr std::string_view kInclude = "!include";
        if (line.starts_with(kIncludeDirectory)) {
            const std::string directory(trimmed(line.substr(kIncludeDirectory.size())));
            std::vector<std::string> files;
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
                if (entry.path().extension() == ".cnf") files.push_back(entry.path().string());
            }
            std::sort(files.begin(), files.end());
            for (const std::string& file : files) readFile(file, false, depth + 1);
        } else if (line.starts_with(kInclude)) {
            readFile(std::string(trimmed(line.substr(kInclude.size()))), false, depth + 1);
        } else {
            throw OptionFileError("ismeretlen utasítás a(z) " + path + " beállításfájlban: " + std::string(line));
        }
    }

    std::vector<std::string> groups_;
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
    if (choice.defaultsFile) return {*choice.defaultsFile};
    std::vector<std::string> files{"/etc/my.cnf", "/etc/mysql/my.cnf"};
    std::optional<std::string> serverHome = environment("MARIADB_HOME");
    if (!serverHome) serverHome = environment("MYSQL_HOME");
    if (serverHome) files.push_back(*serverHome + "/my.cnf");
    if (choice.extraFile) files.push_back(*choice.extraFile);
    if (const std::string home = homeDirectory(environment); !home.empty()) files.push_back(home + "/.my.cnf");
    return files;
}

OptionFileContents readOptionFiles(const OptionFileChoice& choice, const std::vector<std::string>& groups,
                                   const EnvironmentLookup& environment) {
    OptionFileContents contents;
    Reader reader(groups, contents);
    for (const std::string& file : optionFilesToRead(choice, environment)) {
        const bool named = file == choice.defaultsFile || file == choice.extraFile;
        reader.readFile(file, named, 0);
    }
    return contents;
}

}  // namespace parceldb
