#include "connection/text_encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

namespace parceldb {
namespace {

constexpr const char* kServerCodePage = "WINDOWS-1250";
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

struct IconvCloser {
    void operator()(iconv_t descriptor) const { iconv_close(descriptor); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

IconvHandle openConverter(const char* to, const char* from) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    return IconvHandle(descriptor);
}

// Converts `input`; `onInvalid` decides what an unconvertible byte becomes
// and returns false to give up.
template <typename OnInvalid>
std::string convert(const char* to, const char* from, std::string_view input, OnInvalid onInvalid) {
    IconvHandle converter = openConverter(to, from);
    std::string output;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        // Read before the append: an allocation may change errno even when it succeeds.
        const bool outputFull = result == static_cast<size_t>(-1) && errno == E2BIG;
        output.append(buffer, static_cast<size_t>(out - buffer));
        if (result != static_cast<size_t>(-1) || outputFull) continue;
        onInvalid(output, input.size() - inLeft);
        ++in;
        --inLeft;
    }
    return output;
}

}  // namespace

bool isPlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string utf8ToWindows1250(std::string_view utf8) {
    // Both code pages write ASCII as ASCII: most texts need no converter at all.
    if (isPlainAscii(utf8)) return std::string(utf8);
    return convert(kServerCodePage, "UTF-8", utf8, [](std::string&, size_t offset) {
        throw std::invalid_argument("a szöveg nem írható át Windows-1250 (cp1250) kódolásba: a(z) " +
                                    std::to_string(offset + 1) + ". bájtnál kezdődő karakternek nincs ilyen alakja.");
    });
}

std::string windows1250ToUtf8(std::string_view bytes) {
    if (isPlainAscii(bytes)) return std::string(bytes);
    return convert("UTF-8", kServerCodePage, bytes,
                   [](std::string& output, size_t) { output.append(kReplacementCharacter); });
}

std::string localToUtf8(std::string_view bytes) {
    const std::string codeset = nl_langinfo(CODESET);
    // The C locale names plain ASCII; its programs write UTF-8 all the same.
    const char* from = codeset == "ANSI_X3.4-1968" ? "UTF-8" : codeset.c_str();
    return convert("UTF-8", from, bytes, [](std::string& output, size_t) { output.append(kReplacementCharacter); });
}

}  // namespace parceldb
