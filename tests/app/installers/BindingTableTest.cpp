/*
 * Starts whole headless game sessions on the shipped assets and checks how they are wired. The
 * first test compares the container's bindings with a table, in order; the second reads the start
 * order of the services from the log; the third plays each level briefly and follows one bound
 * variable from the container to the level and the HUD. The fixture lends its options, data folder
 * and clock to the sessions, and the level test advances that clock by hand before each step of
 * the world.
 */
#include "achievements/core/AchievementBase.hpp"
#include "achievements/core/AchievementManager.hpp"
#include "ads/AdService.hpp"
#include "ads/AdsSettings.hpp"
#include "app/GameSession.hpp"
#include "app/installers/CollectionInstaller.hpp"
#include "audio/MusicManager.hpp"
#include "audio/UserSettingsManager.hpp"
#include "core/BoolVariable.hpp"
#include "core/FloatVariable.hpp"
#include "core/GameManager.hpp"
#include "core/GameSettings.hpp"
#include "core/IntVariable.hpp"
#include "core/LinkId.hpp"
#include "core/VariableInstallId.hpp"
#include "daily/DailyLevels.hpp"
#include "gameplay/LevelRoot.hpp"
#include "gameplay/ghost/GhostService.hpp"
#include "harness/TempDir.hpp"
#include "platform/adsdk/AdSdk.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioMixer.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/TypeName.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/AddressablePictures.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"
#include "progress/BusData.hpp"
#include "progress/LevelData.hpp"
#include "progress/LevelsSeasonData.hpp"
#include "ui/gameplay/Overlay.hpp"
#include "ui/gameplay/PlayTimeFormat.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using Engine::DiContainer;
using Kind = DiContainer::BindingKind;
using Variables::VariableInstallId;

/// One binding the run's container must hold: its type, its identifier, what it hands out
/// (null: a service, made by the container) and its kind.
struct Row {
    std::type_index Type;
    // Tells apart bindings of the same type, such as the several FloatVariable rows; without an
    // identifier the type alone names the binding.
    std::optional<Engine::Identifier> Id;
    // Null also stands in some instance rows, such as the link strings. For those the test asks
    // only that some object is bound, not which one.
    const void* Source;
    Kind BindingKind;
};

class BindingTableTest : public ::testing::Test {
protected:
    // The data folder is a subfolder of the scratch folder, and it is made here, before a test
    // opens a session on it.
    BindingTableTest() {
        options.Assets = BUSBAY_SOURCE_ASSETS;
        options.DataDir = scratch.Path() / "data";
        options.Headless = true;
        App::MakeDataDir(options.DataDir);
    }
    // The game manager's static state outlives a session, so it is reset here to keep one test
    // from starting with what another left.
    ~BindingTableTest() override { Core::GameManager::ResetStaticState(); }

    // The first member, so it is built before the others and destroyed after them.
    Engine::LogCapture log;
    Testing::TempDir scratch;
    App::Options options;
    Engine::VirtualClock clock;
};

TEST_F(BindingTableTest, TheRunsContainerHoldsEveryBindingOfTheGameInOrder) {
    App::GameSession session(options, clock);
    Engine::AssetDatabase& assets = session.Assets();
    // Fetched from the session's own database, because the table compares addresses: an installer
    // loaded through a second database would hold other objects.
    const auto& collection = assets.Get<Installers::CollectionInstaller>("installers/CollectionInstaller");
    DiContainer& container = session.Container();
    auto asset = [&assets](const char* id) -> const void* { return &assets.Get(id); };
    // T appears only in the body and can't be deduced from the argument, so the rows below have to
    // spell out the call as variable.operator()<T>(id).
    auto variable = [&assets]<class T>(const char* id) -> const void* { return &assets.Get<T>(id); };

    // What the machine lends the game comes first, bound by the session before any installer:
    // the ad SDK, the pictures loaded by reference and the daily lots. CoreInstaller then makes the services
    // object (not a binding); its services follow.
    const std::vector<Row> table = {
        {typeid(Engine::AdSdk), std::nullopt, &session.Ads(), Kind::Instance},
        {typeid(Engine::AddressablePictures), std::nullopt, nullptr, Kind::Instance},
        {typeid(Daily::DailyLevels), std::nullopt, nullptr, Kind::Instance},
        {typeid(Services::MusicManager), std::nullopt, nullptr, Kind::Service},
        {typeid(Services::UserSettingsManager), std::nullopt, nullptr, Kind::Service},
        {typeid(Achievements::Core::AchievementManager), std::nullopt, nullptr, Kind::Service},
        {typeid(Services::AdService), std::nullopt, nullptr, Kind::Service},
        {typeid(Gameplay::Ghost::GhostService), std::nullopt, nullptr, Kind::Service},
        {typeid(std::vector<Data::BusData*>), std::nullopt, &collection.Buses(), Kind::Instance},
        {typeid(std::vector<Data::LevelsSeasonData*>), std::nullopt, &collection.LevelSeasons(),
         Kind::Instance},
        {typeid(std::vector<Achievements::Core::AchievementBase*>), std::nullopt, &collection.Achievements(),
         Kind::Instance},
        {typeid(std::string), Core::LinkId::TermsOfUse, nullptr, Kind::Instance},
        {typeid(std::string), Core::LinkId::PrivacyPolicy, nullptr, Kind::Instance},
        {typeid(Settings::GameSettings), std::nullopt, asset("settings/GameSettings"), Kind::Instance},
        {typeid(Settings::AdsSettings), std::nullopt, asset("settings/ads"), Kind::Instance},
        {typeid(Variables::FloatVariable), VariableInstallId::SoundsVolume,
         variable.operator()<Variables::FloatVariable>("variables/SoundsVolume"), Kind::Instance},
        {typeid(Variables::FloatVariable), VariableInstallId::MusicVolume,
         variable.operator()<Variables::FloatVariable>("variables/MusicVolume"), Kind::Instance},
        {typeid(Variables::BoolVariable), VariableInstallId::AmbientEnabled,
         variable.operator()<Variables::BoolVariable>("variables/AmbientEnabled"), Kind::Instance},
        {typeid(Variables::IntVariable), VariableInstallId::LevelStarsAmount,
         variable.operator()<Variables::IntVariable>("variables/LevelStarsAmount"), Kind::Instance},
        {typeid(Variables::FloatVariable), VariableInstallId::LevelPlayTime,
         variable.operator()<Variables::FloatVariable>("variables/LevelPlayTime"), Kind::Instance},
        {typeid(Variables::FloatVariable), VariableInstallId::ParkingTimer,
         variable.operator()<Variables::FloatVariable>("variables/ParkingTimer"), Kind::Instance},
    };

    const std::vector<DiContainer::BindingRecord>& bound = container.Bindings();
    // Keeps bound[i] within range in the loop. The container may hold more than the table, since
    // the audio bindings come after these rows.
    ASSERT_GE(bound.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE("binding " + std::to_string(i) + ": " + Engine::TypeName(table[i].Type) +
                     (table[i].Id ? " " + table[i].Id->Name() : std::string()));
        // Compared by name, so that a mismatch prints two readable types.
        EXPECT_EQ(Engine::TypeName(bound[i].Type), Engine::TypeName(table[i].Type));
        EXPECT_EQ(bound[i].Id, table[i].Id);
        EXPECT_EQ(bound[i].Kind, table[i].BindingKind);
        // With a source the address itself must match, so a copy with equal values fails. Without
        // one, the object only has to exist.
        if (table[i].Source) {
            EXPECT_EQ(bound[i].Object, table[i].Source) << "not the authored object itself";
        } else {
            EXPECT_NE(bound[i].Object, nullptr);
        }
    }
    // The audio bindings follow (their own test holds their order).
    EXPECT_EQ(bound[table.size()].Type, std::type_index(typeid(Engine::AudioMixer)));
}

TEST_F(BindingTableTest, TheServicesObjectStartsBeforeTheServicesWhichStartInTheirOrder) {
    // The world is never stepped in this test, so the lines searched for must be logged while the
    // session is being constructed.
    App::GameSession session(options, clock);
    std::vector<std::string> infos = log.Infos();
    // Gives the position of the first log line that contains the text. A missing text is reported
    // at once and gives the number of lines, one past the last position, so the remaining checks
    // still run.
    auto at = [&infos](const std::string& text) {
        auto found = std::find_if(infos.begin(), infos.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
        EXPECT_NE(found, infos.end()) << text;
        return found - infos.begin();
    };
    // The save store is the services object's: it reads the player's data as that object wakes.
    const auto saveStore = at("Loaded PP data collection");
    const auto music = at("Music manager initialized");
    const auto settings = at("User settings manager initialized");
    const auto achievements = at("Achievements initialized");
    const auto ads = at("Ads service initialized");
    // Comparing neighbours is enough to fix the whole order: positions 2, 5, 6, 8 and 9 pass,
    // while swapping any two of them breaks at least one comparison.
    EXPECT_LT(saveStore, music);
    EXPECT_LT(music, settings);
    EXPECT_LT(settings, achievements);
    EXPECT_LT(achievements, ads);
}

TEST_F(BindingTableTest, EveryLevelIsReachedThroughTheMenuWithEveryInjectionResolved) {
    std::vector<std::string> levels;
    {
        // This session serves only to read the ids. It ends with the block, before the first
        // level's session opens the same data folder, and the list keeps its own copies of the
        // strings.
        App::GameSession session(options, clock);
        const auto& collection =
            session.Assets().Get<Installers::CollectionInstaller>("installers/CollectionInstaller");
        for (Data::LevelsSeasonData* season : collection.LevelSeasons()) {
            for (Data::LevelData* level : season->Levels()) {
                levels.push_back(level->SaveId());
            }
        }
    }
    // An empty collection would skip the loop below and pass without testing a level.
    ASSERT_FALSE(levels.empty());
    for (const std::string& id : levels) {
        SCOPED_TRACE(id);
        // Errors are checked once per level, so the log must hold only what this level's session
        // writes.
        log.Clear();
        options.Level = id;
        // Each level gets a new session, but the data folder and the clock are the fixture's and
        // carry on from one level to the next.
        App::GameSession session(options, clock);
        std::string problem;
        std::optional<App::LevelChoice> choice = session.ChooseLevel(options, problem);
        // Stops the test here, because choice is dereferenced further down.
        ASSERT_TRUE(choice) << problem;
        session.Start(choice);
        Engine::World& world = session.World();
        int frames = 0;
        // Allows up to 600 frames, ten seconds of game time, for the active scene to get past
        // build index 1. It stops as soon as the index is 2 or more, so a quick load isn't held
        // up.
        for (; frames < 600 && world.Scenes().ActiveBuildIndex() <= 1; ++frames) {
            clock.Advance(1.0 / 60.0);
            world.Step();
        }
        // Half a second more, so that the level has counted some play time and the HUD has had
        // frames in which to show it.
        for (int more = 0; more < 30; ++more) {
            clock.Advance(1.0 / 60.0);
            world.Step();
        }
        // Tells a loop that ended because the scene loaded from one that ran out of frames.
        EXPECT_GT(world.Scenes().ActiveBuildIndex(), 1) << "the level's scene never loaded";
        EXPECT_EQ(world.Scenes().ActiveScene().Name(), choice->Level->SceneName());
        // Googletest evaluates the streamed message only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        // The level controller counts the play time into the one bound variable, and the HUD
        // holds that same object and shows its value.
        auto& boundPlayTime =
            session.Container().Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime);
        // The two live in different scenes: the level in the active one, the HUD in the persistent
        // one. Each search has to be given the right scene.
        const auto* level = Engine::FindObjectOfType<Gameplay::LevelRoot>(world.ActiveScene());
        const auto* hud = Engine::FindObjectOfType<UI::Gameplay::Overlay>(world.PersistentScene());
        ASSERT_TRUE(level && hud);
        // Equal addresses show that both use the bound variable itself; equal values could also
        // come from two separate variables.
        EXPECT_EQ(level->PlayTime(), &boundPlayTime);
        EXPECT_EQ(hud->LevelPlayTime(), &boundPlayTime);
        // Read after the last step, with no step before the text is compared, so the expected text
        // is formatted from the value that the HUD last had to show.
        const float playTime = boundPlayTime.Value();
        EXPECT_GT(playTime, 0.0f);
        std::vector<Engine::GameObject*> shown = session.Ui().FindByPath("UI/Overlay/Status/Time");
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->GetComponent<Engine::Text>()->GetText(),
                  UI::Gameplay::FormatPlayTime(static_cast<double>(playTime)));
        // The fixture's destructor resets this state only once, after the whole test, so each
        // level has to clear it for the next session. If an assertion leaves the loop early, the
        // destructor still does it.
        Core::GameManager::ResetStaticState();
    }
}

} // namespace
