// The option-file reader on any bytes: it reads them or refuses them, and
// neither crashes, leaks nor does anything undefined.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "connection/option_files.h"

namespace {

const std::string& fuzzedFile() {
    static const std::string path = "/tmp/parceldb-fuzz-" + std::to_string(::getpid()) + ".cnf";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(fuzzedFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    parceldb::OptionFileChoice choice;
    choice.defaultsFile = fuzzedFile();
    const auto environment = [](std::string_view name) -> std::optional<std::string> {
        if (name == "HOME") return "/nonexistent/parceldb-fuzz";
        return std::nullopt;
    };
    try {
        parceldb::readOptionFiles(choice, {"client", "client-server", "parceldb-create"}, environment);
    } catch (const parceldb::OptionFileError&) {
    }
    return 0;
}
