/*
 * Builds a small working menu world for the tests of this folder: data files in a temporary
 * folder, services, a tree of screens described in JSON, and a game manager. The constructor runs
 * these steps in order and ends with the main menu active and the activation record emptied. Tests
 * then act through Click and Record and read results back from the objects on the screen, by paths
 * below the interface root. Levels, buses and seasons are compared by address, so the asset
 * database has to hand out the same object for the same id throughout a test.
 */
#pragma once

#include "core/GameManager.hpp"
#include "core/ServiceInitializer.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "progress/saving/DataSaver.hpp"
#include "progress/saving/SerializedValueBase.hpp"
#include "ui/UIFixture.hpp"
#include "ui/helpers/BusSwitcher.hpp"
#include "ui/helpers/SeasonSwitcher.hpp"
#include "ui/menu/MainMenu.hpp"
#include "ui/menu/PreparationScreen.hpp"
#include "ui/menu/SeasonLevelList.hpp"
#include "ui/menu/SeasonLevelListItem.hpp"
#include "ui/popups/LoadingScreen.hpp"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace UITest {

/// A save store that keeps its document in memory only.
class MemorySaver final : public Services::DataSaving::DataSaver {
    BUSBAY_COMPONENT(MemorySaver)
protected:
    // Loading yields empty data, so no test begins with records from an earlier one; saving and
    // clearing then have nothing outside memory to touch.
    Services::DataSaving::DataSaverData LoadData() override { return {}; }
    void SaveData(const Services::DataSaving::DataSaverData&) override {}
    void ClearData() override {}
};

/// Records its object's activations into `g_calls`, as "Object:OnEnable" / "Object:OnDisable".
class ActivationProbe final : public Engine::Behaviour {
    BUSBAY_COMPONENT(ActivationProbe)
protected:
    // The entry holds the object's bare name, not its path. Two buttons in the tree are called
    // PlayBtn, but just the preparation screen's carries a probe, so "PlayBtn:OnEnable" stays
    // unambiguous.
    void OnEnable() override { g_calls.push_back(GetGameObject().Name() + ":OnEnable"); }
    void OnDisable() override { g_calls.push_back(GetGameObject().Name() + ":OnDisable"); }
};

/// The menu screens of the persistent root (loading screen, main menu, preparation screen with
/// its switchers and level list, items from the game's own list item template) over a catalogue
/// of two buses and two seasons (s1: levels a, b, c; s2: level d), with a save store in memory
/// and a game manager. The main menu is the active screen when a test begins.
class MenuFixture : public UIFixture {
protected:
    MenuFixture() {
        // The database and the input state are made current before anything is loaded or built,
        // since the later steps work through them.
        Engine::AssetDatabase::SetCurrent(&assets);
        Engine::Input::SetState(&input);
        // The files have to exist before the Get calls below ask for them by id.
        WriteCatalogue();
        buses = {&assets.Get<Data::BusData>("buses/city"), &assets.Get<Data::BusData>("buses/coach")};
        seasons = {&assets.Get<Data::LevelsSeasonData>("seasons/s1"),
                   &assets.Get<Data::LevelsSeasonData>("seasons/s2")};
        // The two lists are bound before the tree is built, because the preparation screen and its
        // switchers work from them. Their order is what the switchers show: buses[0] is city and
        // seasons[0] is s1.
        container.BindInstance(buses);
        container.BindInstance(seasons);

        auto& services = world.BeginConstruction("Services");
        services.AddComponent<Core::ServiceInitializer>();
        services.AddComponent<MemorySaver>();
        world.EndConstruction(services);

        // The second argument fills the manager's own fields: the loading screen, and the main
        // screens keyed by type name. No popups are listed, and MainMenuTest relies on that when
        // it clicks Quit and expects nothing to happen.
        BuildRoot(ROOT, R"({"_loadingScreen":"UI/Loading",
                            "_main":{"MainMenu":"UI/Menu","PreparationScreen":"UI/PreparationScreen"}})");
        auto& gameManagerObject = world.BeginConstruction("GameManager");
        gameManagerObject.AddComponent<Core::GameManager>();
        world.EndConstruction(gameManagerObject);
        Step();

        menu = &Screen<UI::Menu::MainMenu>("Menu");
        preparation = &Screen<UI::Menu::PreparationScreen>("PreparationScreen");
        list = &Screen<UI::Menu::SeasonLevelList>("PreparationScreen/SeasonLevelList");
        // The instant variant makes the menu active without stepping frames for a fade, so a test
        // can click straight away.
        manager->ShowScreenInstant(*menu);
        // Throws away the activations recorded during setup; a later Take() then returns what the
        // test itself caused.
        Take();
    }
    // The world is shut down first, while the asset database, the input state and the lists are
    // still there for its objects. It can't be left to the base class, whose destructor runs after
    // this class's members are gone. The game manager keeps the selected bus and level in static
    // state, which would otherwise carry over into the next test of the process.
    ~MenuFixture() override {
        world.Shutdown();
        Engine::AssetDatabase::SetCurrent(nullptr);
        Core::GameManager::ResetStaticState();
    }

    // Takes the short id: "a" becomes "levels/a". Tests compare the returned object's address with
    // what the list and the screen hold.
    Data::LevelData& Level(const std::string& id) { return assets.Get<Data::LevelData>("levels/" + id); }

    /// Stores a level's records as a won run would have left them.
    void Record(const std::string& id, int stars, int seconds) {
        using Services::DataSaving::DataSaver;
        using Services::SerializedValueTypes::MakeValue;
        // The values go straight into the saver under the level's own keys, so the level has to
        // exist in the catalogue but needs no run. A second call for the same level replaces the
        // first. For example, Record("a", 2, 75) makes its item show two stars and 01:15; 0 or -1
        // seconds reads as no time.
        DataSaver::SetValueCustomKey(&Level(id).StarSaveKey(), MakeValue(int32_t{stars}));
        DataSaver::SetValueCustomKey(&Level(id).BestTimeSaveKey(), MakeValue(int32_t{seconds}));
    }

    /// Presses a button by its path below the interface root, as a player's click does.
    void Click(const std::string& path) { Screen<Engine::Button>(path).Click(); }
    /// From the main menu to the preparation screen.
    void OpenPreparation() { Click("Menu/PlayBtn"); }

    // Asks for activity in the hierarchy, so an object that is on itself still counts as not shown
    // while a parent is off. Use ActiveSelf() where the object's own switch is meant.
    bool Shown(const std::string& path) const {
        return Screen<Engine::Transform>(path).GetGameObject().ActiveInHierarchy();
    }
    std::string TextAt(const std::string& path) const { return Screen<Engine::Text>(path).GetText(); }

    /// The levels of the list's items, in sibling order of the active items.
    std::vector<Data::LevelData*> ListedLevels() const {
        std::vector<Data::LevelData*> levels;
        for (const auto& item : list->ActiveItems()) {
            levels.push_back(item->Level());
        }
        return levels;
    }
    /// Which active item's select frame is on, by position; -1 for none.
    int SelectedItem() const {
        // Reads the mark from the frame's image as drawn, not from the selection the screen
        // remembers, so tests can check the two against each other. Each item needs a SelectFrame
        // child with an Image.
        const auto& items = list->ActiveItems();
        int selected = -1;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i]
                    ->GetTransform()
                    .Find("SelectFrame")
                    ->GetGameObject()
                    .GetComponent<Engine::Image>()
                    ->Enabled()) {
                // The loop runs on after a match so that a second lit frame fails the test here;
                // stopping at the first would hide it.
                EXPECT_EQ(selected, -1) << "more than one item marked";
                selected = static_cast<int>(i);
            }
        }
        return selected;
    }

    Engine::InputState input;
    // In catalogue order: city, then coach.
    std::vector<Data::BusData*> buses;
    // In catalogue order: s1 with three levels, then s2 with one.
    std::vector<Data::LevelsSeasonData*> seasons;
    // This pointer and the two below are set at the end of the constructor and refer to components
    // the world owns, so they are good until the destructor shuts it down.
    UI::Menu::MainMenu* menu = nullptr;
    UI::Menu::PreparationScreen* preparation = nullptr;
    UI::Menu::SeasonLevelList* list = nullptr;

private:
    // Object references in the fields are paths from the root, "UI/...", and must match the names
    // of the children, so a renamed child needs its path changed too. Two details serve particular
    // tests: the list's Header text starts disabled and is named in _enableOnRuntime, so that
    // switching it on can be seen, and the preparation screen's PlayBtn carries the probe that
    // records it going off and on.
    static constexpr const char* ROOT = R"(
        {"name":"Loading","components":[{"type":"CanvasGroup"},
            {"type":"LoadingScreen","fields":{"_showOnStart":true}}]},
        {"name":"Menu","components":[{"type":"MainMenu","fields":{"_playBtn":"UI/Menu/PlayBtn",
              "_achievementsBtn":"UI/Menu/AchievementsBtn","_settingsBtn":"UI/Menu/SettingsBtn",
              "_quitBtn":"UI/Menu/QuitBtn"}}],
         "children":[{"name":"PlayBtn","components":[{"type":"Button"}]},
                     {"name":"AchievementsBtn","components":[{"type":"Button"}]},
                     {"name":"SettingsBtn","components":[{"type":"Button"}]},
                     {"name":"QuitBtn","components":[{"type":"Button"}]}]},
        {"name":"PreparationScreen","components":[{"type":"PreparationScreen","fields":{
              "_busSwitcher":"UI/PreparationScreen/BusSwitcher","_busPreview":"UI/PreparationScreen/BusPreview",
              "_levelList":"UI/PreparationScreen/SeasonLevelList",
              "_seasonSwitcher":"UI/PreparationScreen/SeasonSwitcher",
              "_seasonProgressIndicator":"UI/PreparationScreen/Progress",
              "_progressText":"UI/PreparationScreen/ProgressText",
              "_finishedText":"UI/PreparationScreen/FinishedText",
              "_menuBtn":"UI/PreparationScreen/MenuBtn","_playBtn":"UI/PreparationScreen/PlayBtn"}}],
         "children":[
            {"name":"BusSwitcher","components":[{"type":"BusSwitcher","fields":{
                  "_nameText":"UI/PreparationScreen/BusSwitcher/Name",
                  "_currentIndexText":"UI/PreparationScreen/BusSwitcher/Index",
                  "_prevBtn":"UI/PreparationScreen/BusSwitcher/PrevBtn",
                  "_nextBtn":"UI/PreparationScreen/BusSwitcher/NextBtn"}}],
             "children":[{"name":"Name","components":[{"type":"Text"}]},
                         {"name":"Index","components":[{"type":"Text"}]},
                         {"name":"PrevBtn","components":[{"type":"Button"}]},
                         {"name":"NextBtn","components":[{"type":"Button"}]}]},
            {"name":"SeasonSwitcher","components":[{"type":"SeasonSwitcher","fields":{
                  "_nameText":"UI/PreparationScreen/SeasonSwitcher/Name",
                  "_currentIndexText":"UI/PreparationScreen/SeasonSwitcher/Index",
                  "_prevBtn":"UI/PreparationScreen/SeasonSwitcher/PrevBtn",
                  "_nextBtn":"UI/PreparationScreen/SeasonSwitcher/NextBtn"}}],
             "children":[{"name":"Name","components":[{"type":"Text"}]},
                         {"name":"Index","components":[{"type":"Text"}]},
                         {"name":"PrevBtn","components":[{"type":"Button"}]},
                         {"name":"NextBtn","components":[{"type":"Button"}]}]},
            {"name":"SeasonLevelList","components":[{"type":"SeasonLevelList","fields":{
                  "_itemTemplate":"templates/ui/LevelListItem",
                  "_enableOnRuntime":["UI/PreparationScreen/SeasonLevelList/Header"]}}],
             "children":[{"name":"Header","components":[{"type":"Text","enabled":false}]}]},
            {"name":"BusPreview","components":[{"type":"Image"}]},
            {"name":"Progress","components":[{"type":"Image"}]},
            {"name":"ProgressText"},
            {"name":"FinishedText"},
            {"name":"MenuBtn","components":[{"type":"Button"}]},
            {"name":"PlayBtn","components":[{"type":"Button"},{"type":"ActivationProbe"}]}]})";

    void WriteCatalogue() {
        for (const char* id : {"a", "b", "c", "d"}) {
            // The pieces join into one object per level. For "b" the fields are _saveId "b",
            // _sceneName "Level" and _name "level.b". For "a" the text ,"_parTime":42 is put in
            // before the closing braces, which gives the tests one level with a par time and three
            // without.
            dir.Write(std::string("levels/") + id + ".json",
                      std::string(R"({"type":"LevelData","fields":{"_saveId":")") + id +
                          R"(","_sceneName":"Level","_name":"level.)" + id + R"(")" +
                          (id == std::string("a") ? R"(,"_parTime":42)" : "") + "}}");
        }
        // The order in _levels is the order of the list's items, so a, b and c stand at positions
        // 0, 1 and 2.
        dir.Write("seasons/s1.json", R"({"type":"LevelsSeasonData","fields":{"_name":"season.s1",
                                         "_levels":["levels/a","levels/b","levels/c"]}})");
        dir.Write("seasons/s2.json",
                  R"({"type":"LevelsSeasonData","fields":{"_name":"season.s2","_levels":["levels/d"]}})");
        // One template serves both buses; they differ in name and preview.
        dir.Write("templates/Bus.json", R"({"object":{"name":"Bus","components":[{"type":"VehicleBody"}]}})");
        for (const char* bus : {"city", "coach"}) {
            // For "city" this gives the name "bus.city" and the preview "images/buses/city.png".
            // No such picture is written here, as the tests compare the path alone.
            dir.Write(std::string("buses/") + bus + ".json",
                      std::string(
                          R"({"type":"BusData","fields":{"_vehicleTemplate":"templates/Bus","_name":"bus.)") +
                          bus + R"(","_preview":"images/buses/)" + bus + R"(.png"}})");
        }
        // The list's items come from the game's own template.
        std::ifstream in(std::string(BUSBAY_SOURCE_ASSETS) + "/templates/ui/LevelListItem.json",
                         std::ios::binary);
        // Copies the whole file byte for byte. If the source can't be opened, the iterators meet
        // at once and the copy is empty.
        dir.Write("templates/ui/LevelListItem.json", std::string(std::istreambuf_iterator<char>(in), {}));
    }
};

} // namespace UITest
