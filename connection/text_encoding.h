#pragma once

#include <string>
#include <string_view>

namespace parceldb {

// The server speaks Windows-1250 with us; the program's texts are UTF-8.
// Throws std::invalid_argument for a text that has no Windows-1250 form.
std::string utf8ToWindows1250(std::string_view utf8);
// Bytes with no meaning in Windows-1250 become U+FFFD.
std::string windows1250ToUtf8(std::string_view bytes);
// Text in the process's locale character set (taken as UTF-8 in the C
// locale); bytes with no meaning in it become U+FFFD.
std::string localToUtf8(std::string_view bytes);
// Nothing but 7-bit ASCII, which reads the same in every code page here.
bool isPlainAscii(std::string_view text);

}  // namespace parceldb
