/*
 * Runs the achievements screen and the toast against three small achievement assets written to a
 * temporary directory. Tests first give the achievements their saved state with Init, then call
 * Build, which creates the menu, the screen and the toast and shows the menu; Open goes from there
 * to the list by a button click. Collision events move the achievements forward, and the toast
 * works through what it has to announce as frames pass. The current asset database, the current
 * preference store and the time scale are static state, so whatever sets them here also puts them
 * back.
 */
#include "ui/menu/AchievementsScreen.hpp"
#include "achievements/CollidedTimesAchievement.hpp"
#include "core/EventManager.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/Time.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Icons.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "ui/UIFixture.hpp"
#include "ui/helpers/AchievementIndicator.hpp"
#include "ui/menu/MainMenu.hpp"
#include "ui/popups/AchievementToast.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace UITest {
namespace {

using Achievements::CollidedTimesAchievement;
using Achievements::Core::AchievementBase;

/// The main menu, the achievements screen with the game's own indicator template, and the
/// toast, over three collision achievements ("first" needs 1, "second" 2, "third" 4).
class AchievementsScreenTest : public UIFixture {
protected:
    AchievementsScreenTest() {
        // Made current before the screen is built, so that code asking for the current database
        // gets the fixture's.
        Engine::AssetDatabase::SetCurrent(&assets);
        std::ifstream in(std::string(BUSBAY_SOURCE_ASSETS) + "/templates/ui/AchievementItem.json",
                         std::ios::binary);
        // Copies the game's own template into the test directory, because the screen loads its
        // indicators by that path and the test should see the objects the game uses.
        dir.Write("templates/ui/AchievementItem.json", std::string(std::istreambuf_iterator<char>(in), {}));
        int target = 1;
        for (const char* id : {"first", "second", "third"}) {
            dir.Write(std::string("a/") + id + ".json",
                      std::string(R"({"type":"CollidedTimesAchievement","fields":{"_id":")") + id +
                          R"(","_text":"achievement.)" + id + R"(","_icon":{"glyph":"star","badge":"bad"},)" +
                          R"("_timesToCollide":)" + std::to_string(target) + "}}");
            achievements.push_back(&assets.Get<CollidedTimesAchievement>(std::string("a/") + id));
            target *= 2;
        }
        container.BindInstance(achievements);
    }
    ~AchievementsScreenTest() override {
        // Achievements are cleared before the world shuts down. The database pointer is taken back
        // last, so the static pointer doesn't outlast the fixture's database.
        for (AchievementBase* achievement : achievements) {
            achievement->Clear();
        }
        world.Shutdown();
        Engine::AssetDatabase::SetCurrent(nullptr);
    }

    // Kept apart from the constructor because tests set the achievements' states, or empty the
    // list, before the screen and the toast exist. An achievement that is already done by then
    // isn't announced.
    void Build() {
        BuildRoot(R"(
            {"name":"Menu","components":[{"type":"MainMenu","fields":{"_achievementsBtn":"UI/Menu/AchievementsBtn"}}],
             "children":[{"name":"AchievementsBtn","components":[{"type":"Button"}]}]},
            {"name":"Achievements","components":[{"type":"AchievementsScreen","fields":{
                  "_backBtn":"UI/Achievements/BackBtn","_indicatorTemplate":"templates/ui/AchievementItem",
                  "_indicatorParent":"UI/Achievements/List"}}],
             "children":[{"name":"BackBtn","components":[{"type":"Button"}]},{"name":"List"}]},
            {"name":"Toast","components":[{"type":"AchievementToast","fields":{"_panel":"UI/Toast/Panel",
                  "_text":"UI/Toast/Panel/Text","_icon":"UI/Toast/Panel/Icon"}}],
             "children":[{"name":"Panel","components":[{"type":"RectTransform","fields":{"position":[0,20],
                  "size":[400,100]}}],
                  "children":[{"name":"Text","components":[{"type":"Text"}]},
                              {"name":"Icon","components":[{"type":"Image"}]}]}]})",
                  R"({"_main":{"MainMenu":"UI/Menu","AchievementsScreen":"UI/Achievements"}})");
        menu = &Screen<UI::Menu::MainMenu>("Menu");
        screen = &Screen<UI::Menu::AchievementsScreen>("Achievements");
        toast = &Screen<UI::Popups::AchievementToast>("Toast");
        // Open clicks a button of the menu, so the menu has to be the active screen first.
        manager->ShowScreenInstant(*menu);
    }

    void Open() {
        Screen<Engine::Button>("Menu/AchievementsBtn").Click();
        ASSERT_EQ(manager->ActiveScreen(), screen);
    }

    /// The texts of the indicators in use, in order, and how many indicator objects exist.
    std::vector<std::string> Listed() const {
        std::vector<std::string> texts;
        for (const auto& indicator : screen->ActiveIndicators()) {
            texts.push_back(indicator->GetTransform()
                                .Find("Name")
                                ->GetGameObject()
                                .GetComponent<Engine::Text>()
                                ->GetText());
        }
        return texts;
    }
    int Made() const { return Screen<Engine::Transform>("Achievements/List").ChildCount(); }

    std::vector<AchievementBase*> achievements;
    UI::Menu::MainMenu* menu = nullptr;
    UI::Menu::AchievementsScreen* screen = nullptr;
    UI::Popups::AchievementToast* toast = nullptr;
};

TEST_F(AchievementsScreenTest, EveryShowingListsTheAchievementsInArrayOrderWithTheSameIndicators) {
    for (AchievementBase* achievement : achievements) {
        achievement->Init(std::nullopt);
    }
    Build();
    const std::vector<std::string> order{"achievement.first", "achievement.second", "achievement.third"};
    Open();
    EXPECT_EQ(Listed(), order);
    Screen<Engine::Button>("Achievements/BackBtn").Click();
    EXPECT_EQ(manager->ActiveScreen(), menu);
    Open();
    EXPECT_EQ(Listed(), order);
    // If the second opening made its own indicators, the list would have six children instead of
    // three.
    EXPECT_EQ(Made(), 3) << "indicators are reused";
    for (std::size_t i = 0; i < 3; ++i) {
        // The order of the vector alone says nothing about the order under the parent object, so
        // the sibling index is checked too.
        EXPECT_EQ(screen->ActiveIndicators()[i]->GetTransform().GetSiblingIndex(), static_cast<int>(i));
        EXPECT_EQ(screen->ActiveIndicators()[i]->GetGameObject().Name(), "Item" + std::to_string(i));
    }
    // OnBack takes the same way out as the back button and reports true.
    EXPECT_TRUE(screen->OnBack());
    EXPECT_EQ(manager->ActiveScreen(), menu);
}

TEST_F(AchievementsScreenTest, AnIndicatorTellsDoneFromInProgressByItsTextsAndItsBar) {
    // The three states are done, begun and untouched. Init with no value stands for an achievement
    // that has no saved progress.
    achievements[0]->Init(R"({"Stage":3,"Data":"1"})");
    achievements[1]->Init(R"({"Stage":0,"Data":"1"})");
    achievements[2]->Init(std::nullopt);
    Build();
    Open();
    struct Expected {
        bool Done;
        float Fill;
        const char* Color;
    };
    // An unfinished bar shows the count over the target: the second has 1 of 2, so 0.5, and the
    // third 0 of 4, so 0. The first is done and has a full bar in a different colour.
    const Expected expected[] = {{true, 1.0f, "good"}, {false, 0.5f, "accent"}, {false, 0.0f, "accent"}};
    for (std::size_t i = 0; i < 3; ++i) {
        Engine::Transform& item = screen->ActiveIndicators()[i]->GetTransform();
        auto* fill = item.Find("Bar/Fill")->GetGameObject().GetComponent<Engine::Image>();
        EXPECT_EQ(item.Find("AchievedText")->GetGameObject().ActiveSelf(), expected[i].Done) << i;
        EXPECT_EQ(item.Find("ProgressText")->GetGameObject().ActiveSelf(), !expected[i].Done) << i;
        EXPECT_FLOAT_EQ(fill->FillAmount(), expected[i].Fill) << i;
        EXPECT_EQ(fill->GetColor(), Engine::ThemeColor(std::string(expected[i].Color)).Resolve()) << i;
        // The assets written in the constructor share one glyph, so the three items expect the
        // same code point.
        EXPECT_EQ(item.Find("Badge/Icon")->GetGameObject().GetComponent<Engine::Image>()->Icon(), U'\ue838');
    }
}

TEST_F(AchievementsScreenTest, WithNoAchievementsTheScreenShowsNoIndicators) {
    // The vector was bound in the constructor, so emptying it has to come before Build, while no
    // screen has read it yet.
    achievements.clear();
    Build();
    Open();
    EXPECT_TRUE(screen->ActiveIndicators().empty());
    EXPECT_EQ(Made(), 0);
}

TEST_F(AchievementsScreenTest, TheToastAnnouncesEachNewlyDoneAchievementInTurnForThreeSecondsOfRealTime) {
    achievements[0]->Init(R"({"Stage":3,"Data":"1"})"); // done before the run: never announced
    achievements[1]->Init(std::nullopt);
    achievements[2]->Init(std::nullopt);
    Build();
    auto& panel = Screen<Engine::Transform>("Toast/Panel").GetGameObject();
    EXPECT_FALSE(panel.ActiveSelf());
    Step(10);
    EXPECT_EQ(toast->Shown(), nullptr);

    // The second collision completes the second achievement and the fourth completes the third,
    // both before the next frame, so one is shown and one waits. The first was done beforehand and
    // adds nothing.
    for (int i = 0; i < 4; ++i) {
        Core::EventManager::Gameplay::OnPlayerCollided();
    }
    // The game stops at a win; the notice keeps to real time.
    Engine::Time::SetTimeScale(0.0f);
    Step();
    EXPECT_EQ(toast->Shown(), achievements[1]);
    EXPECT_EQ(toast->Waiting(), 1u);
    EXPECT_TRUE(panel.ActiveSelf());
    // The expected text consists of the text keys themselves, so the check doesn't depend on the
    // wording of a translation.
    EXPECT_EQ(Screen<Engine::Text>("Toast/Panel/Text").GetText(), "ui.achievementEarned achievement.second");
    Step(60);
    // 20 is the y position that Build gives the panel.
    EXPECT_FLOAT_EQ(panel.GetComponent<Engine::RectTransform>()->AnchoredPosition().y, 20.0f) << "at rest";
    // With the 60 before them, 185 frames have passed since the second achievement appeared, just
    // over three seconds at 60 frames a second.
    Step(125);
    EXPECT_EQ(toast->Shown(), achievements[2]) << "the next one after three seconds";
    Step(200);
    EXPECT_EQ(toast->Shown(), nullptr);
    EXPECT_FALSE(panel.ActiveSelf());
    // The time scale is set through a static call and isn't tied to this fixture, so it is
    // returned to 1 for whatever runs next.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(AchievementsScreenTest, TheToastTellsTheNoticesAboutThePlayersDataInTurnWithTheAchievements) {
    Engine::PreferenceStore prefs(dir.Path() / "prefs.json");
    Engine::PreferenceStore::SetCurrent(&prefs);
    for (AchievementBase* achievement : achievements) {
        achievement->Init(std::nullopt);
    }
    Build();
    // Capturing starts after Build, so the log holds the toast's line without those of the
    // start-up.
    Engine::LogCapture log;
    const std::string notice = "Your progress could not be saved: No space left on device";
    // A win that earns an achievement and can't be saved: the player hears of their data first.
    Core::EventManager::Gameplay::OnPlayerCollided();
    prefs.AddNotice(notice);
    Step();
    EXPECT_EQ(toast->ShownNotice(), notice);
    EXPECT_EQ(toast->Shown(), nullptr);
    EXPECT_EQ(toast->Waiting(), 1u);
    EXPECT_TRUE(prefs.TakeNotices().empty()) << "the toast took the notice";
    EXPECT_EQ(Screen<Engine::Text>("Toast/Panel/Text").GetText(), notice);
    EXPECT_EQ(Screen<Engine::Image>("Toast/Panel/Icon").Icon(), Engine::IconCodepoint("warning"));
    EXPECT_EQ(log.Infos(), std::vector<std::string>{"Shown to the player: " + notice});

    // The notice is still up after 355 frames and gone after 365, which brackets six seconds at 60
    // frames a second.
    Step(355);
    EXPECT_EQ(toast->ShownNotice(), notice) << "a notice about the player's data stays six seconds";
    Step(10);
    EXPECT_TRUE(toast->ShownNotice().empty());
    EXPECT_EQ(toast->Shown(), achievements[0]) << "then the achievement has its turn";
    EXPECT_EQ(Screen<Engine::Text>("Toast/Panel/Text").GetText(), "ui.achievementEarned achievement.first");
    // 190 frames outlast the three seconds of an achievement, and with nothing left waiting the
    // panel closes.
    Step(190);
    EXPECT_EQ(toast->Shown(), nullptr);
    EXPECT_FALSE(Screen<Engine::Transform>("Toast/Panel").GetGameObject().ActiveSelf());
    EXPECT_EQ(log.Infos().size(), 1u) << "a notice is logged once";
    // The store is a local of this test, so the static pointer is cleared before the store goes
    // out of scope.
    Engine::PreferenceStore::SetCurrent(nullptr);
}

} // namespace
} // namespace UITest
