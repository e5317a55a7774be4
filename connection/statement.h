#pragma once

#include <span>
#include <string_view>

namespace parceldb {

// A statement is an ordered list of text lines (UTF-8 in the source, no
// line breaks of their own). The executor joins them for the server.
using Statement = std::span<const std::string_view>;

class StatementExecutor {
public:
    virtual ~StatementExecutor() = default;
    // Sends one statement; throws DatabaseError when it cannot be executed.
    virtual void execute(Statement lines) = 0;
};

}  // namespace parceldb
