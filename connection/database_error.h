#pragma once

#include <errmsg.h>

#include <stdexcept>
#include <string>

namespace parceldb {

// Every failure of the connection: library missing, connect refused,
// statement rejected. The message is UTF-8 and ready to show to the user.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(unsigned int errorNumber, const std::string& message)
        : std::runtime_error(message), errorNumber_(errorNumber) {}

    unsigned int errorNumber() const noexcept { return errorNumber_; }
    // The server has gone, or the connection to it broke: the session and
    // everything it held (locks included) are gone with it.
    bool connectionLost() const noexcept {
        return errorNumber_ == CR_SERVER_GONE_ERROR || errorNumber_ == CR_SERVER_LOST;
    }

private:
    unsigned int errorNumber_;
};

}  // namespace parceldb
