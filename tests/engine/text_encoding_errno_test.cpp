// The text conversion under an allocator that leaves errno set to ENOMEM
// after every allocation, though it succeeds, as the C and C++ libraries may.
// Long texts make the conversion fill its buffer and grow its output between
// the converter's calls. The allocator is this program's global operator new,
// so these tests are a program of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "connection/text_encoding.h"

void* operator new(std::size_t size) {
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory) throw std::bad_alloc();
    errno = ENOMEM;
    return memory;
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Where two texts first differ, for a readable failure; npos when they are equal.
std::size_t firstDifference(const std::string& a, const std::string& b) {
    if (a == b) return std::string::npos;
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(inA - a.begin());
}

}  // namespace

TEST(AllocatorLeavingErrnoTest, EveryAllocationLeavesEnomem) {
    errno = 0;
    auto allocated = std::make_unique<std::string>(100, 'x');
    EXPECT_EQ(errno, ENOMEM);
}

TEST(AllocatorLeavingErrnoTest, LongTextsConvertBothWays) {
    const struct {
        const char* name;
        std::string utf8;
        std::string windows1250;
    } cases[] = {
        {"ASCII", repeated("plain ASCII; \"quoted\"\r\n", 128), repeated("plain ASCII; \"quoted\"\r\n", 128)},
        {"Hungarian", repeated("Dűlőtár ÁRVÍZTŰRŐ tükörfúrógép; ", 100),
         repeated("D\xFBl\xF5t\xE1r \xC1RV\xCDZT\xDBR\xD5 t\xFCk\xF6rf\xFAr\xF3g\xE9p; ", 100)},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.windows1250.size(), 2048u) << c.name;
        std::string converted, convertedBack;
        EXPECT_NO_THROW(converted = parceldb::utf8ToWindows1250(c.utf8)) << c.name;
        EXPECT_EQ(firstDifference(converted, c.windows1250), std::string::npos) << c.name << " to Windows-1250";
        EXPECT_NO_THROW(convertedBack = parceldb::windows1250ToUtf8(c.windows1250)) << c.name;
        EXPECT_EQ(firstDifference(convertedBack, c.utf8), std::string::npos) << c.name << " to UTF-8";
    }
}
