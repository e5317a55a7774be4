#pragma once

#include <string>

namespace parceldb {

// Where an error is turned into a value: the message of the exception being
// handled, or a general one for an exception that carries none.
std::string currentExceptionMessage();

}  // namespace parceldb
