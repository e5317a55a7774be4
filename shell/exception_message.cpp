/*
 * Rethrows the current exception to read its text; called outside a handler, it terminates.
 */
#include "shell/exception_message.h"

#include <exception>

namespace parceldb {

std::string currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Ismeretlen hiba";
    }
}

}  // namespace parceldb
