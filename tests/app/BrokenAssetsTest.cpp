/*
 * Runs the real program on assets with one thing broken and checks that it stops with exit code 1
 * and a message that points at the fault. Each table entry holds a function that damages a fresh
 * copy of the source assets and the text that stderr must contain. The edit helpers build those
 * functions, either through parsed JSON or on the raw text where the damage can't be written as
 * JSON. The damage has to be done before the program starts, since it runs as a process of its
 * own. The last test breaks the generated sounds instead, which the program finds through an
 * environment variable.
 */
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <functional>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;

// The ordered JSON type keeps the fields in the order of the file, so an edited file differs from
// its source in the edit and in white space, not in the order of its keys.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}
void WriteJson(const fs::path& file, const Json& json) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // program reads it.
    std::ofstream(file) << json.dump(1);
}
/// Changes one JSON file of an assets folder.
std::function<void(const fs::path&)> Edit(std::string file, std::function<void(Json&)> change) {
    // The captures are copies because the function is stored in the test table and runs long after
    // the arguments of Edit are gone.
    return [file, change](const fs::path& assets) {
        Json json = ReadJson(assets / file);
        // The change works on the parsed document in place. Indexing an object with a missing key
        // adds that key, so a mistyped path in a case creates a new field instead of failing here.
        change(json);
        WriteJson(assets / file, json);
    };
}
/// Replaces the first `from` in the text of one file of an assets folder.
std::function<void(const fs::path&)> EditText(std::string file, std::string from, std::string to) {
    return [file, from, to](const fs::path& assets) {
        // Binary mode on both sides keeps the other bytes of the file as they are, line ends
        // included, and lets a replacement hold bytes that are not text.
        std::ifstream in(assets / file, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        // The same file is opened for writing below, so the reader is closed first.
        in.close();
        const size_t at = text.find(from);
        // A fatal failure leaves this function but not the test that called it: the file stays
        // unbroken and the program still runs. The search text includes line breaks and
        // indentation, so reformatting an asset can make a case fail at this point.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(assets / file, std::ios::binary) << text;
    };
}
// Returns a reference into the scene, so a change to the result changes the document that is
// written back. The path is the one the messages spell as
// /objects/0/children/0/components/0/fields, and both must change together if the layout object
// moves in the scene.
Json& FirstLayoutFields(Json& scene) {
    return scene["objects"][0]["children"][0]["components"][0]["fields"];
}

/// Long enough to reach the level whatever the start-up waits for; a broken run ends at once.
constexpr const char* SECONDS = "10";

// One row of the table. Name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores. Break receives the root of the copied assets. Message is
// searched for within stderr, so it may stop before a part that varies, such as a column number or
// a folder.
struct BrokenAsset {
    const char* Name;
    std::function<void(const fs::path&)> Break;
    const char* Message;
    bool Level = true; // run the first level, else only start-up
};

/// The real program on a copy of the game's assets with one file broken: it stops with exit
/// code 1 and the file, the JSON pointer and what was expected on stderr, and prints no summary.
class BrokenAssetsTest : public ::testing::TestWithParam<BrokenAsset> {
protected:
    // The test framework builds a new fixture for each case, so each one starts from an undamaged
    // copy and the source assets are never edited.
    BrokenAssetsTest() { fs::copy(BUSBAY_SOURCE_ASSETS, assets.Path(), fs::copy_options::recursive); }

    Testing::TempDir assets;
    // The data folder lives apart from the copied assets, so nothing the run saves ends up among
    // the files under test.
    Testing::TempDir scratch;
};

TEST_P(BrokenAssetsTest, StopsTheRunWithTheFileAndPointer) {
    GetParam().Break(assets.Path());
    std::vector<std::string> args = {"--assets",   assets.Path().string(),
                                     "--data-dir", (scratch.Path() / "data").string(),
                                     "--headless", "--seconds",
                                     SECONDS};
    // Damage that start-up finds needs no level. The other cases sit in what the first level
    // loads, so the run must get that far; a run that wrongly accepts the data ends after SECONDS
    // with a different exit code.
    if (GetParam().Level) {
        args.insert(args.end(), {"--level", "s1-01"});
    }
    auto run = Testing::RunBusbay(args, scratch.Path());
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_THAT(run.Err, HasSubstr(GetParam().Message));
    // The message must be reported as a fault of the data. This wording would mean that it was
    // caught and blamed on a single component instead.
    EXPECT_THAT(run.Err, Not(HasSubstr(" failed on "))) << "broken data is not one component's fault";
    // Standard output must be empty, so a script that reads the summary can't mistake a broken run
    // for a finished one.
    EXPECT_EQ(run.Out, "") << "no summary of a run that broke";
}

// The pointer in a message names the entry at fault. In LevelListedTwice the third level is
// replaced by s1-02, so the fault is at /_levels/2 and the text names level 1 as the earlier use.
// NumberTooLargeForADouble writes 1e999, while a double ends near 1.8e308. In
// SyntaxErrorWithRawBytes the length 11 counts seven characters of JSON, three raw bytes and the
// literal's closing zero byte, which is therefore written to the file too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAssetsTest,
    ::testing::Values(
        BrokenAsset{"SceneWithoutObjects", Edit("scenes/Level01.json", [](Json& s) { s.erase("objects"); }),
                    "scenes/Level01.json:/objects: expected a field \"objects\""},
        BrokenAsset{
            "LayoutWithoutItsLevel",
            Edit("scenes/Level01.json", [](Json& s) { FirstLayoutFields(s).erase("_levelData"); }),
            "scenes/Level01.json:/objects/0/children/0/components/0/fields/_levelData: expected a field "
            "\"_levelData\""},
        BrokenAsset{
            "UnknownFieldOfAComponent",
            Edit("scenes/Level01.json", [](Json& s) { FirstLayoutFields(s)["_spawnRotation"] = 90; }),
            "scenes/Level01.json:/objects/0/children/0/components/0/fields/_spawnRotation: expected a "
            "field of LevelObject (\"_spawnRotation\" is not one; known: _levelData, _spawnPosition)"},
        BrokenAsset{
            "MisspeltRequiredField",
            Edit("scenes/Level01.json",
                 [](Json& s) {
                     // Renames the field: the value is copied to the misspelt key before the right
                     // key is erased. The component then has both an unknown field and a missing
                     // one, and the message must join the two into one hint at the misspelt key.
                     Json& fields = FirstLayoutFields(s);
                     fields["_spawnPositon"] = fields["_spawnPosition"];
                     fields.erase("_spawnPosition");
                 }),
            "scenes/Level01.json:/objects/0/children/0/components/0/fields/_spawnPositon: expected the "
            "field \"_spawnPosition\", which is required, not \"_spawnPositon\""},
        BrokenAsset{"NumberTooLargeForADouble",
                    EditText("scenes/Level01.json", "\"position\": [\n         0,", "\"position\": [\n 1e999,"),
                    "scenes/Level01.json:/objects/0/children/0/children/0/transform/position/0: expected a "
                    "number within the range of a double, not '1e999'"},
        BrokenAsset{"SyntaxErrorWithRawBytes",
                    EditText("settings/GameSettings.json", "{", std::string("{\"_x\": \x1b\xff\x01", 11)),
                    "settings/GameSettings.json:/_x: expected valid JSON (line 1, column ", false},
        BrokenAsset{"UnknownKeyOfAnObject",
                    Edit("scenes/Level01.json", [](Json& s) { s["objects"][0]["colour"] = "red"; }),
                    "scenes/Level01.json:/objects/0/colour: expected a field of an object description"},
        BrokenAsset{"MenuDemoWithoutATimeLimit",
                    Edit("scenes/Menu.json",
                         [](Json& s) { s["objects"][1]["components"][0]["fields"]["_layoutSeconds"] = 0; }),
                    "scenes/Menu.json:/objects/1/components/0/fields/_layoutSeconds: expected a number of "
                    "seconds above 0",
                    false},
        BrokenAsset{"UnknownFieldOfADataAsset",
                    Edit("settings/GameSettings.json", [](Json& a) { a["fields"]["_minGameLoadTme"] = 1; }),
                    "settings/GameSettings.json:/fields/_minGameLoadTme: expected a field of GameSettings",
                    false},
        BrokenAsset{
            "AchievementIdUsedTwice",
            Edit("catalogue/achievements/bumper-cars.json",
                 [](Json& a) { a["fields"]["_id"] = "first-bump"; }),
            "installers/CollectionInstaller.json:/fields/_achievements/1: expected an achievement whose _id "
            "is not used by another one (\"first-bump\" is)",
            false},
        BrokenAsset{"LevelSaveIdUsedTwice",
                    Edit("catalogue/levels/s1-02.json", [](Json& l) { l["fields"]["_saveId"] = "s1-01"; }),
                    "catalogue/seasons/s1.json:/fields/_levels/1: expected a level whose _saveId no other "
                    "level has ('s1-01' is also the save id of level 0 of catalogue/seasons/s1.json)",
                    false},
        BrokenAsset{"LevelListedTwice",
                    Edit("catalogue/seasons/s1.json",
                         [](Json& s) { s["fields"]["_levels"][2] = "catalogue/levels/s1-02"; }),
                    "catalogue/seasons/s1.json:/fields/_levels/2: expected a level whose _saveId no other "
                    "level has ('s1-02' is also the save id of level 1 of catalogue/seasons/s1.json)",
                    false},
        BrokenAsset{"NoBus",
                    Edit("installers/CollectionInstaller.json",
                         [](Json& c) { c["fields"]["_buses"] = Json::array(); }),
                    "installers/CollectionInstaller.json:/fields/_buses: expected a list of at least one bus",
                    false},
        BrokenAsset{"NoSeason",
                    Edit("installers/CollectionInstaller.json",
                         [](Json& c) { c["fields"].erase("_levelSeasons"); }),
                    "installers/CollectionInstaller.json:/fields/_levelSeasons: expected a list of at least "
                    "one season",
                    false},
        BrokenAsset{"SeasonWithoutALevel",
                    Edit("catalogue/seasons/s1.json", [](Json& s) { s["fields"]["_levels"] = Json::array(); }),
                    "catalogue/seasons/s1.json:/fields/_levels: expected a list of at least one level", false},
        BrokenAsset{
            "AchievementIconThatIsNoGlyph",
            Edit("catalogue/achievements/first-bump.json",
                 [](Json& a) { a["fields"]["_icon"]["glyph"] = "no such icon"; }),
            "catalogue/achievements/first-bump.json:/fields/_icon/glyph: expected an icon name (such as "
            "\"emoji_events\") or one icon glyph, not \"no such icon\"",
            false},
        BrokenAsset{
            "LevelWhoseSceneIsNotBuilt",
            Edit("catalogue/levels/s1-02.json", [](Json& l) { l["fields"]["_sceneName"] = "Level99"; }),
            "catalogue/levels/s1-02.json:/fields/_sceneName: expected the name of a scene in "
            "scenes/build.json (Startup, Menu, Level01, Level02, Level03, Level04, Level05, Level06, "
            "Level07, Level08, Level09, Level10, Level11, Level12, Level13, Level14), not 'Level99'",
            false},
        BrokenAsset{"TextMissingInAShippedLanguage",
                    Edit("locale/de.json", [](Json& t) { t.erase("ui.play"); }),
                    "locale/de.json:/ui.play: expected a text for 'ui.play', which locale/en.json has", false},
        BrokenAsset{"TextOfNoLanguage",
                    [](const fs::path& assets) {
                        // The key has to go from both tables. Taken from the German one alone, it
                        // would be reported as a text missing in that language, as in the case
                        // above.
                        for (const char* table : {"locale/en.json", "locale/de.json"}) {
                            Edit(table, [](Json& t) { t.erase("bus.city.name"); })(assets);
                        }
                    },
                    "catalogue/buses/city.json:/fields/_name: expected the key of a text in locale/en.json, not "
                    "'bus.city.name'",
                    false},
        BrokenAsset{"SaveKeyThatIsANumber",
                    Edit("settings/save-encryption.json", [](Json& s) { s["key"] = 12345678; }),
                    "settings/save-encryption.json:/key: expected the save encryption key as a string of at least "
                    "32 printable ASCII characters, not a number",
                    false},
        BrokenAsset{"ClipWithoutItsSoundFile",
                    Edit("sounds/alarm.json", [](Json& a) { a["fields"]["file"] = "sounds/alarm-old.wav"; }),
                    "sounds/alarm.json:/fields/file: expected an existing, readable sound file, but "
                    "sounds/alarm-old.wav is not in "},
        BrokenAsset{
            "BusWithoutItsDrivingComponent",
            Edit("templates/buses/CityBus.json",
                 [](Json& t) {
                     Json& components = t["object"]["components"];
                     // The component is found by its type, so the case still works when the
                     // template's components are reordered. The size is read again on each pass
                     // because erasing shortens the list.
                     for (size_t i = 0; i < components.size(); ++i) {
                         if (components[i]["type"] == "VehicleBody") {
                             components.erase(i);
                         }
                     }
                 }),
            "templates/buses/CityBus.json:/object/components: expected a VehicleBody on the root object",
            false},
        // Found only when the level starts and spawns the bus.
        BrokenAsset{
            "UnknownFieldInTheBusSpawnedAtTheStart",
            Edit("templates/buses/CityBus.json",
                 [](Json& t) { t["object"]["components"][0]["fields"]["Mas"] = 1; }),
            "templates/buses/CityBus.json:/object/components/0/fields/Mas: expected a field of Rigidbody"}),
    [](const auto& info) { return std::string(info.param.Name); });

/// Sets an environment variable for the programs a test runs.
class ScopedEnv {
public:
    // setenv copies the value, but the object keeps just the pointer to the name, so the name must
    // outlive it; a string literal does.
    ScopedEnv(const char* name, const std::string& value)
        : _name(name) {
        ::setenv(name, value.c_str(), 1);
    }
    // Removes the variable even when an assertion ends the test early. A value it had before the
    // constructor ran is not brought back.
    ~ScopedEnv() { ::unsetenv(_name); }
    // Copying is ruled out because the copy's destructor would remove the variable while the first
    // object is still in use.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
};

TEST(BrokenGeneratedSounds, ADeletedSoundStopsTheLevelThatPlaysIt) {
    Testing::TempDir generated;
    Testing::TempDir scratch;
    fs::copy(BUSBAY_GENERATED_ASSETS, generated.Path(), fs::copy_options::recursive);
    // The sound's description among the source assets stays as it is and still names this file.
    // That is the opposite of ClipWithoutItsSoundFile, where the description is changed and the
    // sounds are left alone.
    fs::remove(generated.Path() / "sounds" / "alarm.wav");
    // Declared after the folder it names, so it is destroyed first and the variable never points
    // at a folder that has been removed. It has to stay alive until the run below has ended.
    ScopedEnv env("BUSBAY_GENERATED", generated.Path().string());
    auto run = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                   (scratch.Path() / "data").string(), "--headless", "--seconds", SECONDS,
                                   "--level", "s1-01"},
                                  scratch.Path());
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    // The expected text stops before the name of the folder, which is a temporary one and differs
    // between runs.
    EXPECT_THAT(run.Err,
                HasSubstr("sounds/alarm.json:/fields/file: expected an existing, readable sound file, but "
                          "sounds/alarm.wav is not in "));
}

} // namespace
