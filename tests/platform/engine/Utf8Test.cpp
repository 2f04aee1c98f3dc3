/*
 * Feeds byte strings to DecodeText and IsValidUtf8 and compares the results with the expected
 * UTF-8. One table covers byte order marks and UTF-16 input, another ill-formed UTF-8, and the
 * last test covers characters at the edges of the valid ranges. The tables tie the two functions
 * together: decoded text must pass the validator, and bytes that fail it must come out repaired.
 */
#include "platform/engine/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace Engine::Crypto;

namespace {

// U+FFFD, the replacement character, in UTF-8.
const std::string FFFD = "\xEF\xBF\xBD";

struct Case {
    const char* Name;
    // Literals with zero bytes are given an explicit length, because construction from a bare
    // literal stops at the first zero. Some are split because a hex escape swallows any hex digits
    // after it, so \x9F and e would read as one escape.
    std::string Bytes;
    std::string Text;
};

} // namespace

TEST(Utf8Test, ByteOrderMarkSelectsTheEncodingAndIsDropped) {
    const Case cases[] = {
        {"no mark",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"utf-8 mark",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"utf-8 mark only", "\xEF\xBB\xBF", ""},
        {"utf-16le",
         std::string("\xFF\xFE"
                     "a\0\xF6\0\x5C\x50",
                     8),
         "a\xC3\xB6\xE5\x81\x9C"},
        {"utf-16be", std::string("\xFE\xFF\0a\0\xF6\x50\x5C", 8), "a\xC3\xB6\xE5\x81\x9C"},
        {"utf-16le surrogate pair", "\xFF\xFE\x3D\xD8\x8C\xDE", "\xF0\x9F\x9A\x8C"},
        {"utf-16be surrogate pair", "\xFE\xFF\xD8\x3D\xDE\x8C", "\xF0\x9F\x9A\x8C"},
        {"utf-16le lone high surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         FFFD + "a"},
        {"utf-16le lone low surrogate",
         std::string("\xFF\xFE\x8C\xDE"
                     "a\0",
                     6),
         FFFD + "a"},
        {"utf-16le odd trailing byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a" + FFFD},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        const std::string text = DecodeText(c.Bytes);
        EXPECT_EQ(text, c.Text) << c.Name;
        EXPECT_TRUE(IsValidUtf8(text)) << c.Name;
    }
}

TEST(Utf8Test, IllFormedUtf8BecomesOneReplacementPerMaximalPart) {
    // A maximal part is the longest start of a valid sequence. E5 81 could still have been
    // completed, so it gives one replacement, but E0 80 begins no character, so E0, 80 and AF give
    // one each.
    const Case cases[] = {
        {"lone continuation",
         "a\x80"
         "b",
         "a" + FFFD + "b"},
        {"truncated 3-byte at end", "a\xE5\x81", "a" + FFFD},
        {"truncated 3-byte before ascii",
         "\xE5\x81"
         "b",
         FFFD + "b"},
        {"overlong 2-byte", "\xC0\xAF", FFFD + FFFD},
        {"overlong 3-byte", "\xE0\x80\xAF", FFFD + FFFD + FFFD},
        {"surrogate", "\xED\xA0\x80", FFFD + FFFD + FFFD},
        {"past U+10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
        {"invalid lead",
         "\xFF"
         "a",
         FFFD + "a"},
        {"utf-8 mark then bad byte", "\xEF\xBB\xBF\xC3", FFFD},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IsValidUtf8(c.Bytes)) << c.Name;
        EXPECT_EQ(DecodeText(c.Bytes), c.Text) << c.Name;
    }
}

TEST(Utf8Test, AcceptsWellFormedTextAtTheRangeLimits) {
    // Characters next to a change of length or to the surrogate gap, such as U+07FF and U+0800, or
    // U+D7FF and U+E000.
    for (std::string s : {"", "plain", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
                          "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_TRUE(IsValidUtf8(s)) << s;
        EXPECT_EQ(DecodeText(s), s);
    }
}
