/*
 * Checks a small name type that converts to and from strings, compares with them on either side,
 * and loads from a JSON string field. The JSON test covers three outcomes of a Read call: a value,
 * an absent field and a value of the wrong type.
 */
#include "core/Tag.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/JsonFields.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using Utilities::Tag;

TEST(TagTest, AStringConvertsToATagAndBack) {
    Tag tag = "Player";
    std::string name = tag;
    EXPECT_EQ(name, "Player");
    EXPECT_EQ(tag.Name(), "Player");
    EXPECT_EQ(Tag(std::string("Obstacle")).Name(), "Obstacle");
}

TEST(TagTest, ADefaultTagHoldsNoName) {
    EXPECT_EQ(Tag().Name(), "");
    EXPECT_EQ(Tag(), Tag(""));
}

TEST(TagTest, ComparesDirectlyWithAnObjectsTag) {
    const Tag player = "Player";
    const std::string objectTag = "Player";
    EXPECT_TRUE(objectTag == player);
    EXPECT_TRUE(player == objectTag);
    EXPECT_TRUE(player == "Player");
    EXPECT_TRUE(player == std::string_view("Player"));
    EXPECT_TRUE(player != "Untagged");
    EXPECT_TRUE(std::string("player") != player); // names are case-sensitive
    EXPECT_NE(player, Tag("Obstacle"));
}

TEST(TagTest, ATagFieldIsReadFromAJsonString) {
    nlohmann::json fields = {{"_playerTag", "Player"}, {"_broken", 3}};
    Engine::JsonFields view(fields, "templates/bus.json", "/components/0");

    Tag tag;
    view.Read("_playerTag", tag);
    EXPECT_EQ(tag, "Player");

    // The starting name is not empty, so a Read that cleared the tag for an absent field would be
    // noticed.
    Tag untouched = "Kept";
    view.Read("_missing", untouched);
    EXPECT_EQ(untouched, "Kept");

    try {
        view.Read("_broken", tag);
        FAIL() << "expected an AssetError";
    } catch (const Engine::AssetError& e) {
        // The prefix "/components/0" plus the field name; the number 3 is refused, not turned into
        // text.
        EXPECT_EQ(e.Pointer, "/components/0/_broken");
        EXPECT_EQ(e.Expected, "a string");
    }
}

} // namespace
