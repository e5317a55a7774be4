#pragma once

#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace parceldb::cli {

// A write to standard output or standard error that did not reach its file.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes all of `text` and flushes it; throws WriteError, in Hungarian with
// the system's reason, when the stream does not take it all.
void writeAll(std::FILE* stream, std::string_view text);

// Writes `text` to standard error, where failures are told: a failure to
// write there has nowhere else to go, so it is not reported.
void printToStandardError(std::string_view text);

}  // namespace parceldb::cli
