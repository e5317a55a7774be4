#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parceldb {

// "a, b, c" (or with another separator); "" for none.
inline std::string joined(const std::vector<std::string>& parts, std::string_view separator = ", ") {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

}  // namespace parceldb
