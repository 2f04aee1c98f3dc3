/*
 * Checks how arbitrary input is turned into text fit for a message: printable UTF-8 stays as it
 * is, other bytes become escapes, long input is cut with its full size given, and numbers take
 * their shortest decimal form.
 */
#include "platform/engine/MessageText.hpp"

#include <gtest/gtest.h>

#include <string>

using Engine::QuoteInput;

TEST(MessageTextTest, QuotesPrintableTextAndEscapesTheRest) {
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the string, where a plain literal would end.
    const struct {
        std::string Input;
        const char* Quoted;
    } cases[] = {
        {"W A", "'W A'"},
        {"", "''"},
        {"jump\0xx"s, "'jump\\x00xx'"},
        {"a\tb\nc\rd", "'a\\tb\\nc\\rd'"},
        {"\x1B[2J\x7F", "'\\x1B[2J\\x7F'"},
        {"C:\\bus", "'C:\\\\bus'"},
        {"Bushaltestelle ü €", "'Bushaltestelle ü €'"},
        {"bad \xFF\xC3", "'bad \\xFF\\xC3'"},
        {"c1 \xC2\x85", "'c1 \\xC2\\x85'"},
        {"overlong \xC0\xAF", "'overlong \\xC0\\xAF'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteInput(c.Input), c.Quoted) << c.Input;
    }
}

TEST(MessageTextTest, ShowsAtMost80CharactersAndSaysHowLongTheInputWas) {
    EXPECT_EQ(QuoteInput(std::string(80, 'a')), "'" + std::string(80, 'a') + "'");
    EXPECT_EQ(QuoteInput(std::string(10'000'000, 'a')), "'" + std::string(80, 'a') + "'... (10000000 bytes)");
    // Characters, not bytes: a letter of two bytes is never cut in half.
    std::string umlauts;
    for (int i = 0; i < 81; ++i) {
        umlauts += "ü";
    }
    // Eighty letters of two bytes are the 160 bytes shown; the 162 count all 81.
    EXPECT_EQ(QuoteInput(umlauts), "'" + umlauts.substr(0, 160) + "'... (162 bytes)");
    // An escape counts as one character, so a limit of 2 shows two line breaks.
    EXPECT_EQ(Engine::EscapeInput(std::string(81, '\n'), 2), "\\n\\n... (81 bytes)");
}

TEST(MessageTextTest, NumbersAreTheirShortestDecimal) {
    EXPECT_EQ(Engine::NumberText(600.0), "600");
    EXPECT_EQ(Engine::NumberText(0.5), "0.5");
    EXPECT_EQ(Engine::NumberText(1.0e6), "1000000");
    EXPECT_EQ(Engine::NumberText(0.1), "0.1");
}
