/*
 * Builds level and bus descriptions that each lack one required part and checks that the build
 * stops with an error naming the file, the JSON pointer and what was expected. Each case carries
 * its whole description, so the test body only parses, instantiates and compares.
 */
#include "gameplay/GameplayFixture.hpp"
#include "harness/TempDir.hpp"
#include "platform/assets/AssetDatabase.hpp"

#include <gmock/gmock.h>

namespace GameplayTest {
namespace {

// A layout that loads (as a template's root): its level, its spawn point and its bay.
constexpr const char* LAYOUT = R"({"name":"Layout","components":[{"type":"LevelObject",
    "fields":{"_levelData":"levels/a","_spawnPosition":"Spawn"}}],
  "children":[{"name":"Spawn"},{"name":"Bay","components":[{"type":"ParkingPlace","fields":{}}]}]})";

// One broken description with the place and the text its error has to give.
struct MissingPart {
    const char* Name;
    std::string Description;
    // Points at the missing field, or at the fields of the component that needs the part when a
    // whole component is missing.
    const char* Pointer;
    const char* Expected;
};

/// Parts of a level and of a bus without which they would fail once the level runs: each is
/// reported when the description is built, with its place.
class RequiredPartsTest : public GameplayFixture, public ::testing::WithParamInterface<MissingPart> {
protected:
    // The layout refers to this level, so it has to exist for the spawn and bay cases to lack only
    // the part they remove.
    RequiredPartsTest() {
        dir.Write("levels/a.json", R"({"type":"LevelData","fields":{"_saveId":"a","_sceneName":"L"}})");
    }

    // Declared before the database, which is constructed from its path.
    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
};

// Cuts the first occurrence only. The part has to occur word for word, or erase throws
// std::out_of_range, and it has to take a neighbouring comma along where the rest would not parse.
std::string Without(std::string text, const std::string& part) {
    text.erase(text.find(part), part.size());
    return text;
}

TEST_P(RequiredPartsTest, AreReportedWhenTheDescriptionIsBuilt) {
    Engine::ObjectTemplate objectTemplate("test", "test.json", nlohmann::json::parse(GetParam().Description));
    try {
        Engine::ObjectBuilder::Instantiate(world, objectTemplate, &assets);
        // Reached only if the build succeeds; FAIL returns from the test, so the handler below
        // does not see it.
        FAIL() << "built without its " << GetParam().Name;
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, "test.json");
        EXPECT_EQ(e.Pointer, GetParam().Pointer);
        EXPECT_THAT(e.Expected, ::testing::HasSubstr(GetParam().Expected));
    }
}

// ControllerLayouts supplies the camera rig so that the check gets as far as the missing layout.
// BusBodyThatMoves has a Rigidbody of the wrong type, and its pointer names component 1, the
// VehicleBody that needs it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequiredPartsTest,
    ::testing::Values(
        MissingPart{"LayoutLevel", Without(LAYOUT, R"("_levelData":"levels/a",)"),
                    "/object/components/0/fields/_levelData", "a field \"_levelData\""},
        MissingPart{"LayoutSpawn", Without(LAYOUT, R"(,"_spawnPosition":"Spawn")"),
                    "/object/components/0/fields/_spawnPosition", "a field \"_spawnPosition\""},
        MissingPart{"LayoutBay", Without(LAYOUT, R"({"type":"ParkingPlace","fields":{}})"),
                    "/object/components/0/fields", "a ParkingPlace on Layout or an active object below it"},
        MissingPart{"ControllerRig", R"({"name":"Level","components":[{"type":"LevelRoot"}]})",
                    "/object/components/0/fields/_cameraController", "a field \"_cameraController\""},
        MissingPart{"ControllerLayouts", R"({"name":"Level","components":[{"type":"LevelRoot",
                      "fields":{"_cameraController":"Camera"}}],
                      "children":[{"name":"Camera","components":[{"type":"VehicleCameraRig"}]}]})",
                    "/object/components/0/fields", "a LevelObject (a level's layout) on Level"},
        MissingPart{"BusBody", R"({"name":"Bus","components":[{"type":"VehicleBody"}]})",
                    "/object/components/0/fields", "a Rigidbody of type \"Dynamic\" on Bus"},
        MissingPart{"BusBodyThatMoves", R"({"name":"Bus","components":[
                      {"type":"Rigidbody","fields":{"Type":"Static"}},{"type":"VehicleBody"}]})",
                    "/object/components/1/fields", "a Rigidbody of type \"Dynamic\" on Bus"},
        MissingPart{"BusFront", R"({"name":"Bus","components":[{"type":"VehicleParkingHolder"}]})",
                    "/object/components/0/fields/_carFront", "a field \"_carFront\""}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace GameplayTest
