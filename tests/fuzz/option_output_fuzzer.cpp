// What the program reads of the option files' reader, its output, on any
// bytes: it takes them or refuses them without crashing, leaking or anything
// undefined; what it takes holds no line break, and a name that begins a
// password's name is never shown with what follows its separator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "connection/option_names.h"
#include "connection/option_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    try {
        for (const parceldb::OptionLine& line : parceldb::parsedOptionLines(output)) {
            if (line.name.find('\n') != std::string::npos) std::abort();
            if (line.value && line.value->find('\n') != std::string::npos) std::abort();
            const std::string shown = parceldb::shownOptionWord(line.name);
            const std::string normal = parceldb::normalOptionName(line.name);
            const std::size_t separator = normal.find_first_of("=: \t");
            if (normal.starts_with("password") && separator == std::string("password").size() &&
                separator + 1 < normal.size() && !shown.ends_with("***")) {
                std::abort();
            }
        }
    } catch (const parceldb::OptionReaderError&) {
    }
    return 0;
}
