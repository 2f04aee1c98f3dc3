/*
 * Checks that ParseKeyName undoes KeyName for the real keys, and which spellings the parser takes.
 * Parsing ignores case but needs the whole name, without abbreviations or blanks around it.
 */
#include "platform/input/Key.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Engine::Key;
using Engine::KeyName;
using Engine::ParseKeyName;

TEST(KeyTest, EveryKeyNameParsesBackToItsKey) {
    std::set<std::string> names;
    // Walks the values 0 to KEY_COUNT - 1, so a key added within that range is covered without a
    // change here. The insert reports false for a name already seen, which would make parsing
    // ambiguous.
    for (std::size_t i = 0; i < Engine::KEY_COUNT; ++i) {
        const auto key = static_cast<Key>(i);
        ASSERT_TRUE(names.insert(KeyName(key)).second) << "two keys named " << KeyName(key);
        EXPECT_EQ(ParseKeyName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_STREQ(KeyName(Key::Unknown), "Unknown");
    // A value that names no key still yields a printable name.
    EXPECT_STREQ(KeyName(static_cast<Key>(200)), "Unknown");
}

TEST(KeyTest, ParsesScriptNamesInAnyCase) {
    const struct {
        const char* Name;
        Key Expected;
    } cases[] = {
        {"a", Key::A},         {"A", Key::A},         {"z", Key::Z},           {"0", Key::Num0},
        {"9", Key::Num9},      {"Up", Key::Up},       {"down", Key::Down},     {"LEFT", Key::Left},
        {"Right", Key::Right}, {"space", Key::Space}, {"Escape", Key::Escape}, {"ESCAPE", Key::Escape},
        {"Enter", Key::Enter}, {"tab", Key::Tab},     {"lshift", Key::LShift}, {"f12", Key::F12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseKeyName(c.Name), c.Expected) << c.Name;
    }
}

TEST(KeyTest, RejectsNamesThatAreNoKey) {
    // Digit keys parse by their digit, so "Num0" is refused. "Unknown" is refused too, although
    // KeyName returns it.
    for (const char* name : {"", "Foo", "AA", "10", " a", "a ", "Unknown", "Num0", "F13", "Esc"}) {
        EXPECT_EQ(ParseKeyName(name), std::nullopt) << "'" << name << "'";
    }
}
