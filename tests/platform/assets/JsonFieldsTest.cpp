/*
 * Checks that a JSON reader rejects keys no one asked for, required fields that are absent, and
 * numbers too large for a float. Most of the first group goes through ErrorOf, which parses a
 * text, lets ReadRig read it as a component would, and then calls RejectUnknownFields. That order
 * is essential: the reader learns the known names from the reads, so the check has to come last.
 * The float tests read plain numbers, vectors and colours directly.
 */
#include "platform/assets/JsonFields.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using Engine::AssetError;
using Engine::JsonFields;

/// Reads fields the way a camera rig does: two of its own, a nested record and a table of
/// colours by author-chosen names.
void ReadRig(const JsonFields& fields) {
    // The values are thrown away; what counts is which names get asked for.
    float height = 0.0f;
    int32_t mode = 0;
    fields.Read("height", height);
    // Throws if the field is absent or null, which ends ReadRig early. The errors about "mode"
    // therefore come from here and not from the check for unknown fields.
    fields.Require("mode", mode);
    // Asking with Has is enough to make a name known: the misspelt case has neither "follow" nor
    // "colours", yet its message lists both.
    if (fields.Has("follow")) {
        JsonFields follow = fields.At("follow");
        float distance = 0.0f;
        follow.Read("distance", distance);
    }
    if (fields.Has("colours")) {
        JsonFields colours = fields.At("colours");
        // Each name found in the table is read through At, so every name an author chooses counts
        // as known.
        for (const auto& [name, value] : colours.Json().items()) {
            Engine::Color colour;
            Engine::FieldCodec<Engine::Color>::Decode(colours.At(name), colour);
        }
    }
}

AssetError ErrorOf(const std::string& text) {
    nlohmann::json json = nlohmann::json::parse(text);
    JsonFields fields(json, "rig.json", "/fields");
    try {
        ReadRig(fields);
        // Also covers the nested record, although the reader for "follow" is gone by now: the
        // misspelt "distanse" is reported from here with its full pointer.
        fields.RejectUnknownFields("Rig");
    } catch (const AssetError& e) {
        return e;
    }
    // Marks success, so that a test can compare the Expected text in both outcomes.
    return AssetError("", "", "no error");
}

TEST(JsonFieldsTest, EveryKeyThatWasReadPasses) {
    EXPECT_EQ(ErrorOf(R"({"mode": 1, "height": 2, "follow": {"distance": 3},
                         "colours": {"road": [0, 0, 0], "any name at all": [1, 1, 1]}})")
                  .Expected,
              "no error");
}

// Name becomes the suffix of the generated test's name, so it may contain only letters and digits.
// The other members are the input and the two error texts it must produce.
struct Unknown {
    const char* Name;
    const char* Fields;
    const char* Pointer;
    const char* Expected;
};

class UnknownFieldTest : public ::testing::TestWithParam<Unknown> {};

TEST_P(UnknownFieldTest, IsAnErrorAtItsPointer) {
    AssetError e = ErrorOf(GetParam().Fields);
    EXPECT_EQ(e.File, "rig.json");
    EXPECT_EQ(e.Pointer, GetParam().Pointer);
    EXPECT_EQ(e.Expected, GetParam().Expected);
}

// A misspelt required field is reported at the key that was written, "mdoe", while "speed" is too
// unlike "mode" and the error points at the absent field instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownFieldTest,
    ::testing::Values(
        Unknown{"Misspelt", R"({"mode": 1, "hieght": 2})", "/fields/hieght",
                R"(a field of Rig ("hieght" is not one; known: colours, follow, height, mode))"},
        Unknown{"InANestedRecord", R"({"mode": 1, "follow": {"distanse": 3}})", "/fields/follow/distanse",
                R"(a field of Rig ("distanse" is not one; known: distance))"},
        Unknown{"MisspeltRequiredField", R"({"mdoe": 1})", "/fields/mdoe",
                R"(the field "mode", which is required, not "mdoe")"},
        Unknown{"RequiredFieldMissing", R"({"speed": 1})", "/fields/mode", R"(a field "mode")"},
        Unknown{"RequiredFieldNull", R"({"mode": null})", "/fields/mode", R"(a value for "mode", not null)"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(JsonFieldsTest, AnUnknownKeyIsQuotedToEightyCharacters) {
    std::string key(300, 'k');
    AssetError e = ErrorOf(R"({"mode": 1, ")" + key + R"(": 0})");
    // The shortened form keeps the first MAX_QUOTED characters and adds the full length; the
    // pointer uses it as well as the message.
    std::string quoted = key.substr(0, JsonFields::MAX_QUOTED) + "... (300 bytes)";
    EXPECT_EQ(e.Pointer, "/fields/" + quoted);
    EXPECT_NE(e.Expected.find("\"" + quoted + "\" is not one"), std::string::npos) << e.Expected;
    // A run one character longer than the limit must not occur anywhere, which shows that the key
    // was really cut.
    EXPECT_EQ(e.Expected.find(key.substr(0, JsonFields::MAX_QUOTED + 1)), std::string::npos);
    // Escaped as every quoted input is.
    AssetError raw = ErrorOf(R"({"mode": 1, "a\u001b[2Jb": 0})");
    // The JSON escape is decoded to a single control byte, and the message shows that byte as the
    // four visible characters \x1B.
    EXPECT_NE(raw.Expected.find(R"("a\x1B[2Jb" is not one)"), std::string::npos) << raw.Expected;
}

TEST(JsonFieldsTest, AComponentThatReadsNothingHasNoFields) {
    nlohmann::json json = {{"anything", 1}};
    JsonFields fields(json, "scene.json", "/objects/0/components/0/fields");
    try {
        // No field was read before this call, so there are no known names to list and the message
        // says so.
        fields.RejectUnknownFields("LevelRoot");
        FAIL() << "accepted a field of a component that reads none";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.Expected, R"(a field of LevelRoot ("anything" is not one; it has no fields))");
    }
}

} // namespace

namespace {

// Each text holds a single key, so only the matching one of the four reads in the test can fail.
struct FloatCase {
    const char* Name;
    const char* Json;
    const char* Pointer;
};

class FloatRangeTest : public ::testing::TestWithParam<FloatCase> {};

// A number a 32-bit float cannot hold would become an infinity in the game: it is refused where
// it stands, in plain numbers, vectors and colours alike.
TEST_P(FloatRangeTest, ANumberBeyondTheFloatRangeIsAnErrorAtItsPointer) {
    nlohmann::json json = nlohmann::json::parse(GetParam().Json);
    JsonFields fields(json, "shape.json", "/fields");
    try {
        float f = 0.0f;
        glm::vec2 v2{};
        glm::vec3 v3{};
        Engine::Color color;
        // Fields that the text lacks are passed over without an error, so the reads go on until
        // they reach the one under test.
        fields.Read("f", f);
        fields.Read("v2", v2);
        fields.Read("v3", v3);
        fields.Read("color", color);
        FAIL() << "no error";
    } catch (const AssetError& e) {
        // Looked for as part of the message, so the check holds whether or not the pointer goes on
        // to name an element.
        EXPECT_NE(std::string(e.what()).find(GetParam().Pointer), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("32-bit float"), std::string::npos) << e.what();
    }
}

// The largest 32-bit float is about 3.403e38. All these numbers lie beyond it but fit a double, so
// parsing succeeds and the field reader has to refuse them.
INSTANTIATE_TEST_SUITE_P(Cases, FloatRangeTest,
                         ::testing::Values(FloatCase{"Plain", R"({"f": 1e39})", "/fields/f"},
                                           FloatCase{"Vector2", R"({"v2": [0, -1e300]})", "/fields/v2"},
                                           FloatCase{"Vector3", R"({"v3": [1, 2, 4e38]})", "/fields/v3"},
                                           FloatCase{"Colour", R"({"color": [1, 1, 1, 1e40]})",
                                                     "/fields/color"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JsonFieldsTest, TheLargestFloatStillReads) {
    // Just below the limit of about 3.403e38, so the range check must let it through.
    nlohmann::json json = nlohmann::json::parse(R"({"f": 3.4e38})");
    float f = 0.0f;
    JsonFields(json, "shape.json", "/fields").Read("f", f);
    EXPECT_FLOAT_EQ(f, 3.4e38f);
}

} // namespace
