/*
 * Writes text to a standard stream and flushes it at once, so that a full disk or closed pipe
 * shows up at the call that met it.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace parceldb::cli {

void writeAll(std::FILE* stream, std::string_view text) {
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    if (std::fflush(stream) == 0 && written) return;
    const std::string reason = errno != 0 ? std::strerror(errno) : "ismeretlen hiba";
    // Resets the stream's error flag, so one failure does not mark later writes.
    std::clearerr(stream);
    const std::string_view name = stream == stdout ? "a szabványos kimenetre" : "a szabványos hibakimenetre";
    throw WriteError("nem sikerült írni " + std::string(name) + " (" + reason + ")");
}

void printToStandardError(std::string_view text) {
    try {
        writeAll(stderr, text);
    } catch (const WriteError&) {
    }
}

}  // namespace parceldb::cli
