// The command-line scan on any words (the input split at NUL bytes): it
// takes them or refuses them without crashing, leaking or anything
// undefined, and no password value is left readable in the words, after
// `=`, `:` or a blank.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/argument_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"parceldb-create"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(std::move(word));
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(std::move(word));
    std::vector<char*> argv;
    for (std::string& each : words) argv.push_back(each.data());
    argv.push_back(nullptr);
    const parceldb::cli::ScannedArguments scanned =
        parceldb::cli::scanArguments(static_cast<int>(words.size()), argv.data());
    for (const std::string& each : words) {
        // What a process listing shows of a word: up to its first NUL.
        const std::string_view shown = each.c_str();
        if (shown.starts_with("--password") && shown.size() > std::string_view("--password=x").size() &&
            std::string_view("=: \t").find(shown[std::string_view("--password").size()]) != std::string_view::npos) {
            std::abort();
        }
    }
    if (scanned.error && scanned.error->find('\n') != std::string::npos) std::abort();
    return 0;
}
