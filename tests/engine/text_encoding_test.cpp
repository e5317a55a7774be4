/*
 * Checks the conversion between UTF-8 and Windows-1250 on short texts. Mappable text must survive
 * both directions; UTF-8 without a counterpart is refused with an exception, while an undefined
 * Windows-1250 byte is replaced.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "connection/text_encoding.h"

using parceldb::utf8ToWindows1250;
using parceldb::windows1250ToUtf8;

// The 128 bytes start with NUL, so a conversion that stopped at a C string's end would return
// nothing.
std::string everyAsciiByte() {
    std::string bytes;
    for (int byte = 0; byte < 0x80; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}

TEST(TextEncodingTest, HungarianLettersMapToTheirWindows1250Bytes) {
    const struct {
        std::string utf8;
        std::string windows1250;
    } cases[] = {
        {"áéíóöőúüű", "\xE1\xE9\xED\xF3\xF6\xF5\xFA\xFC\xFB"},
        {"ÁÉÍÓÖŐÚÜŰ", "\xC1\xC9\xCD\xD3\xD6\xD5\xDA\xDC\xDB"},
        {"plain ASCII; \"quoted\"\r\n", "plain ASCII; \"quoted\"\r\n"},
        {"", ""},
        {everyAsciiByte(), everyAsciiByte()},
        {"ASCII up to its last letter, ű", "ASCII up to its last letter, \xFB"},
        {"the first byte past ASCII: €", "the first byte past ASCII: \x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToWindows1250(c.utf8), c.windows1250) << c.utf8;
        EXPECT_EQ(windows1250ToUtf8(c.windows1250), c.utf8) << c.utf8;
    }
}

TEST(TextEncodingTest, TextWithoutAWindows1250FormIsRefused) {
    EXPECT_THROW(utf8ToWindows1250("kanji \xE6\xBC\xA2"), std::invalid_argument);
    EXPECT_THROW(utf8ToWindows1250("broken \xC3"), std::invalid_argument);
    // Were nothing thrown here, no expectation would run; the EXPECT_THROW on the same text covers
    // that.
    try {
        utf8ToWindows1250("kanji \xE6\xBC\xA2");
    } catch (const std::invalid_argument& error) {
        // Bytes count from one: "kanji " fills six, so the character starts at the 7th.
        EXPECT_STREQ(error.what(), "a szöveg nem írható át Windows-1250 (cp1250) kódolásba: a(z) 7. bájtnál "
                                   "kezdődő karakternek nincs ilyen alakja.");
    }
}

TEST(TextEncodingTest, UndefinedWindows1250BytesBecomeReplacementCharacters) {
    // EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(windows1250ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
}
