/*
 * Checks when the ad service shows a banner or a full-screen ad, when it pauses the game for one,
 * and how its cooldown runs. The fixture puts a game manager in a world, starts the service over
 * the local SDK, and moves the virtual clock by stepping frames. Tests raise UI and gameplay
 * events and then look at the SDK and the pause state. Time is counted from start-up, so the
 * seconds stepped before an event decide whether the 45 s cooldown is over. A last test, without
 * the fixture, checks how malformed settings are reported.
 */
#include "ads/AdService.hpp"
#include "ads/AdFixture.hpp"
#include "ads/AdsSettings.hpp"
#include "core/EventManager.hpp"
#include "core/GameManager.hpp"
#include "core/Watching.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/input/Cursor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Core::EventManager;
using Core::GameManager;
using ::testing::HasSubstr;

// A well-formed account: a key of 86 characters and two ids of 16 lowercase hexadecimal digits.
// The settings test spoils one field of it at a time.
nlohmann::json AccountJson() {
    return {{"SdkKey", std::string(86, 'K')},
            {"BannerAdUnitId", "0123456789abcdef"},
            {"InterstitialAdUnitId", "fedcba9876543210"}};
}

/// The service over the local SDK (starting in 1 s, loading at once) with the game manager in
/// the world, 45 s of cooldown.
class AdServiceTest : public Testing::AdFixture {
protected:
    // The game manager and the SDK have to exist before the container starts the service, which
    // works with both. Scenes are built empty, since just their names matter here.
    AdServiceTest() {
        world.Scenes().SetBuildList({"Startup", "Menu", "Level"});
        world.Scenes().SetSceneBuilder([](Engine::World&, Engine::Scene&) {});
        auto& object = world.BeginConstruction("GameManager");
        object.AddComponent<GameManager>();
        world.EndConstruction(object);
        nlohmann::json json = {{"_account", AccountJson()}};
        settings.LoadFields(Engine::JsonFields(json, "settings/ads.json"));
        MakeSdk("init=1;load=0;close=5");
        container.BindInstance(settings);
        container.BindInstance(*sdk);
        container.BindService<Services::AdService>();
        container.Start();
        service = &container.Resolve<Services::AdService>();
    }
    // The service goes first, while the world and the SDK it uses still exist. The static state is
    // cleared last, after the world has shut down.
    ~AdServiceTest() override {
        container.Dispose();
        world.Shutdown();
        GameManager::ResetStaticState();
    }

    // Turns seconds into frames at 60 a second, rounded to the nearest whole frame.
    void Seconds(double seconds) { Step(static_cast<int>(std::lround(seconds * 60.0))); }
    bool Paused() const { return GameManager::IsPaused(); }

    Settings::AdsSettings settings;
    Engine::DiContainer container;
    Services::AdService* service = nullptr;
};

TEST_F(AdServiceTest, ALossInsideTheCooldownShowsNothingAndOneAfterItPausesForTheAd) {
    Seconds(10);
    ASSERT_NE(service->Banner(), nullptr);
    EventManager::Gameplay::OnPlayerLost();
    Step();
    EXPECT_FALSE(Paused());
    EXPECT_FALSE(sdk->IsInterstitialVisible());

    // The refused request at 10 s must not restart the cooldown: only 40 s have passed since then,
    // yet the ad is due because 50 s have passed since start-up.
    Seconds(40); // 50 s after start-up
    EventManager::Gameplay::OnPlayerLost();
    Step();
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(sdk->IsInterstitialVisible());
    EXPECT_EQ(sdk->ShownCount(), 1);
}

TEST_F(AdServiceTest, ALevelEnteredRightAfterAnAdClosedShowsTheBannerButNoAd) {
    Seconds(46);
    EventManager::UI::OnMainMenuOpened();
    Step();
    ASSERT_TRUE(sdk->IsInterstitialVisible());
    EXPECT_FALSE(Paused()); // the menu does not pause
    CloseWhenAllowed();
    // The two moments lie on either side of the 45 s limit. Counted from the request the next ad
    // would be due, counted from the close it is not, so closing an ad must restart the cooldown.
    Seconds(41); // 46 s after the request, 41 s after the close
    EventManager::UI::OnGameplayUIOpened();
    Step();
    EXPECT_TRUE(sdk->IsBannerVisible());
    EXPECT_FALSE(sdk->IsInterstitialVisible());
    EXPECT_FALSE(Paused());
    EXPECT_EQ(sdk->ShownCount(), 1);
}

TEST_F(AdServiceTest, TheBannerFollowsPlayPauseAndTheEndOfALevel) {
    Seconds(2);
    EventManager::UI::OnGameplayUIOpened();
    EXPECT_TRUE(sdk->IsBannerVisible());
    EventManager::Gameplay::OnPauseChanged(true);
    EXPECT_FALSE(sdk->IsBannerVisible());
    EventManager::Gameplay::OnPauseChanged(false);
    EXPECT_TRUE(sdk->IsBannerVisible());

    Seconds(50);
    // By now 52 s have passed and an ad would be due, so its absence comes from the win itself and
    // not from the cooldown.
    EventManager::Gameplay::OnPlayerWon();
    Step();
    EXPECT_FALSE(sdk->IsBannerVisible());
    EXPECT_FALSE(sdk->IsInterstitialVisible());
    // A win asks for nothing: the cooldown is still counting from start-up.
    EXPECT_TRUE(service->TryToShowAds());

    EventManager::UI::OnMainMenuOpened();
    EXPECT_FALSE(sdk->IsBannerVisible());
}

TEST_F(AdServiceTest, AWatchedReplayShowsNoAdAndLeavesTheCooldownAsItWas) {
    Seconds(50);
    // At 50 s an ad is due. The events that follow would normally show the banner or an ad, so
    // what holds them back is the watching.
    Core::Watching::Begin(world);
    EventManager::UI::OnGameplayUIOpened();
    EventManager::Gameplay::OnPauseChanged(false);
    EventManager::Gameplay::OnPlayerLost();
    Step();
    EXPECT_FALSE(sdk->IsBannerVisible());
    EXPECT_FALSE(sdk->IsInterstitialVisible());
    EXPECT_FALSE(Paused());
    EXPECT_EQ(sdk->ShownCount(), 0);
    // Watched no more: the next level's HUD gets the ad the cooldown allows, and pauses for it.
    Core::Watching::End(world);
    // The ad comes at once, without another 45 s of waiting, which shows that the watched loss did
    // not use up the cooldown.
    EventManager::UI::OnGameplayUIOpened();
    Step();
    EXPECT_TRUE(sdk->IsInterstitialVisible());
    EXPECT_TRUE(Paused());
}

TEST_F(AdServiceTest, ARequestWhileTheSdkStartsCountsAsShownPausesAndRestartsTheCooldown) {
    // Nothing of the SDK is ready before 1 s; with no cooldown the request is due at once.
    Engine::Cursor::SetLockState(Engine::CursorLockMode::Locked);
    // A second service shares the SDK but has no cooldown. The fixture's own service hears the
    // same event and is still inside its 45 s, so the pause comes from the new one.
    auto settingsJson = nlohmann::json{{"_callEventCooldown", 0.0}, {"_account", AccountJson()}};
    Settings::AdsSettings instant;
    instant.LoadFields(Engine::JsonFields(settingsJson, "settings/ads.json"));
    Engine::DiContainer other;
    other.BindInstance(instant);
    other.BindInstance(*sdk);
    other.BindService<Services::AdService>();
    other.Start();
    auto& early = other.Resolve<Services::AdService>();
    auto before = early.LastShown();
    // Moves the clock on, so that the new time can be strictly later than the one read before.
    Step();
    EventManager::UI::OnGameplayUIOpened();
    EXPECT_TRUE(Paused());
    EXPECT_GT(early.LastShown(), before);
    EXPECT_FALSE(sdk->IsInterstitialVisible());
    // The cursor was locked at the start of the test, so finding it free shows that the request
    // released it.
    EXPECT_EQ(Engine::Cursor::LockState(), Engine::CursorLockMode::None);
    other.Dispose();
}

TEST_F(AdServiceTest, TheCooldownIsWallClockTimeAndRunsWhilePaused) {
    GameManager::Instance()->Pause();
    Seconds(46);
    EXPECT_TRUE(service->TryToShowAds());
    // No time passes between the two calls: the first one restarted the cooldown, so the second is
    // refused.
    EXPECT_FALSE(service->TryToShowAds());
}

TEST(AdsSettingsTest, AMalformedAccountValueNamesTheSettingButNeverItsValue) {
    struct Case {
        const char* Field;
        std::string Value;
    };
    // The cases are a key one character short, a key of the right length with a character that is
    // not accepted, an id in capitals, and an id of 15 digits.
    for (const Case& c :
         {Case{"SdkKey", std::string(85, 'K')}, Case{"SdkKey", std::string(85, 'K') + "-"},
          Case{"BannerAdUnitId", "0123456789ABCDEF"}, Case{"InterstitialAdUnitId", "fedcba987654321"}}) {
        nlohmann::json account = AccountJson();
        account[c.Field] = c.Value;
        nlohmann::json json = {{"_account", account}};
        Settings::AdsSettings settings;
        try {
            settings.LoadFields(Engine::JsonFields(json, "settings/ads.json"));
            ADD_FAILURE() << c.Field << " was taken";
        } catch (const Engine::AssetError& e) {
            EXPECT_EQ(e.Pointer, std::string("/_account/") + c.Field);
            // Looking for the first 12 characters also catches a message that quotes just part of
            // the value.
            EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(c.Value.substr(0, 12))));
        }
    }
}

} // namespace
