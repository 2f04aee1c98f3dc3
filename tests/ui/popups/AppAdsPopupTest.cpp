/*
 * Runs the app advertising popup over a plain screen and checks its rotation through the apps, its
 * countdown, its icon loading and the visibility events it sends. Each test calls Build first,
 * which writes the pictures, loads the settings, creates the tree and subscribes to the events.
 * The popup is then opened through the manager and closed by its own Hide. Icons are loaded from
 * files some frames after the popup opens, so tests step the world before looking at them, and the
 * picture store's held counts show whether they were given back.
 */
#include "ui/popups/AppAdsPopup.hpp"
#include "ads/AdsSettings.hpp"
#include "core/EventManager.hpp"
#include "platform/render/AddressablePictures.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "ui/UIFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// The smallest PNG: one transparent pixel.
constexpr unsigned char ONE_PIXEL_PNG[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
    0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
    0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

/// The popup over a menu screen, with three apps (the second one's icon is missing) and the
/// addressable pictures reading the test's folder.
class AppAdsPopupTest : public UITest::UIFixture {
protected:
    // Called by each test rather than by the constructor, because the length of the countdown has
    // to be in the settings before the popup is created. The pointer popup is null until this has
    // run.
    void Build(int seconds) {
        std::filesystem::create_directories(dir.Path() / "pictures");
        // No file is written for the second app, so its icon fails to load.
        for (const char* name : {"a", "c"}) {
            // The unnamed stream closes at the end of the statement, so the file is complete
            // before anything reads it. Binary mode matters, as the data holds line-end bytes that
            // a text stream could change.
            std::ofstream(dir.Path() / "pictures" / (std::string(name) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(ONE_PIXEL_PNG), sizeof ONE_PIXEL_PNG);
        }
        nlohmann::json json = {
            {"_secondsUntilCloseAppAdVisible", seconds},
            {"_appsToAd",
             {{{"Icon", "pictures/a"}, {"Name", "App A"}, {"StoreLink", "https://example.test/a"}},
              {{"Icon", "pictures/missing"}, {"Name", "App B"}, {"StoreLink", "https://example.test/b"}},
              {{"Icon", "pictures/c"}, {"Name", "App C"}, {"StoreLink", "https://example.test/c"}}}},
            {"_account",
             {{"SdkKey", std::string(86, 'K')},
              {"BannerAdUnitId", "0123456789abcdef"},
              {"InterstitialAdUnitId", "fedcba9876543210"}}}};
        settings.LoadFields(Engine::JsonFields(json, "settings/ads.json"));
        // Both are bound before BuildRoot, which creates the popup that works with them.
        container.BindInstance(settings);
        container.BindInstance(pictures);
        BuildRoot(R"({"name":"Menu","components":[{"type":"TestInstantScreen"}]},
            {"name":"AppAdsPopup","components":[{"type":"CanvasGroup","fields":{"modal":true}},
              {"type":"AppAdsPopup","fields":{"_closeBtn":"UI/AppAdsPopup/CloseBtn","_timeText":"UI/AppAdsPopup/Time",
                "_appIcon":"UI/AppAdsPopup/Icon","_appNameText":"UI/AppAdsPopup/Name",
                "_downloadBtn":"UI/AppAdsPopup/DownloadBtn"}}],
             "children":[{"name":"CloseBtn","components":[{"type":"Button"}]},
                         {"name":"Time","components":[{"type":"Text"}]},
                         {"name":"Icon","components":[{"type":"Image"}]},
                         {"name":"Name","components":[{"type":"Text"}]},
                         {"name":"DownloadBtn","components":[{"type":"Button"}]}]})",
                  R"({"_popups":{"AppAdsPopup":"UI/AppAdsPopup"}})");
        // Gives the manager an active screen for the popup to open over.
        manager->ShowScreenInstant(Screen<UI::Base::UIScreen>("Menu"));
        popup = &Screen<UI::Popups::AppAdsPopup>("AppAdsPopup");
        // Keeps each event in order of arrival. The pair of this and 1 is the key by which the
        // destructor removes the subscription.
        Core::EventManager::Ads::AdVisibilityChanged.SubscribeCallable(
            this, 1, [this](bool visible) { visibility.push_back(visible); });
    }
    // The destructor's body runs before the members go, so the callback is removed while the
    // vector it writes to still exists.
    ~AppAdsPopupTest() override { Core::EventManager::Ads::AdVisibilityChanged.UnsubscribeCallable(this, 1); }

    Engine::GameObject& Child(const std::string& name) {
        return manager->GetTransform().Find("AppAdsPopup/" + name)->GetGameObject();
    }
    // Looks at the child's own switch, whatever the state of the popup above it.
    bool Active(const std::string& name) { return Child(name).ActiveSelf(); }
    std::string Time() { return Child("Time").GetComponent<Engine::Text>()->GetText(); }
    // Here the image component is what goes on and off, not its object.
    bool IconOn() { return Child("Icon").GetComponent<Engine::Image>()->Enabled(); }

    Settings::AdsSettings settings;
    // Takes the folder from the base class, which is constructed first. The pictures subfolder is
    // made later, in Build.
    Engine::AddressablePictures pictures{{dir.Path()}};
    UI::Popups::AppAdsPopup* popup = nullptr;
    std::vector<bool> visibility;
};

TEST_F(AppAdsPopupTest, FourShowingsOfThreeAppsAdvertiseTheFirstSecondThirdAndFirstAgain) {
    Build(0);
    std::vector<int> shown;
    std::vector<std::string> links;
    // The fourth showing is one more than there are apps, so the index goes 0, 1, 2 and back to 0.
    for (int i = 0; i < 4; ++i) {
        manager->ShowAdsPopup();
        // Gives the icon frames to load, so that the held counts at the end test its return.
        Step(3);
        shown.push_back(popup->CurrentGameIndex());
        links.push_back(popup->LinkToOpen());
        popup->Hide();
        Step();
    }
    EXPECT_THAT(shown, ElementsAre(0, 1, 2, 0));
    EXPECT_THAT(links, ElementsAre("https://example.test/a", "https://example.test/b",
                                   "https://example.test/c", "https://example.test/a"));
    // Each showing's icon was given back when it hid.
    EXPECT_EQ(pictures.HeldCount("pictures/a"), 0);
    EXPECT_EQ(pictures.HeldCount("pictures/c"), 0);
}

TEST_F(AppAdsPopupTest, TheCountdownReadsEachSecondOfRealTimeThenTheCloseButtonComes) {
    Build(3);
    Engine::Time::SetTimeScale(0.0f); // real time: it counts while the game stands still
    manager->ShowAdsPopup();
    std::vector<std::string> read;
    // The limit of 240 frames, 4 s at 60 frames a second, lets the test fail rather than hang if
    // the button never comes.
    for (int frame = 0; frame < 60 * 4 && !Active("CloseBtn"); ++frame) {
        // Keeps a text when it differs from the last one kept, so some sixty frames of "3" leave a
        // single entry.
        if (Active("Time") && (read.empty() || read.back() != Time())) {
            read.push_back(Time());
        }
        Step();
    }
    EXPECT_THAT(read, ElementsAre("3", "2", "1"));
    EXPECT_TRUE(Active("CloseBtn"));
    EXPECT_FALSE(Active("Time"));
    // The tolerance of 0.1 s is about six frames.
    EXPECT_NEAR(world.GetTime().RealTime, 3.0, 0.1);
    // The time scale is static and would otherwise stay at 0 for the tests that follow.
    Engine::Time::SetTimeScale(1.0f);
}

TEST_F(AppAdsPopupTest, NoCountdownShowsTheCloseButtonAtOnce) {
    Build(0);
    manager->ShowAdsPopup();
    Step();
    EXPECT_TRUE(Active("CloseBtn"));
    EXPECT_FALSE(Active("Time"));
}

TEST_F(AppAdsPopupTest, TheIconComesOnALaterFrameAndABrokenOneLogsWhyAndStaysOff) {
    Build(30);
    manager->ShowAdsPopup();
    // No frame has passed since the popup opened, so the icon can't be there yet.
    EXPECT_FALSE(IconOn());
    Step(3);
    EXPECT_TRUE(IconOn());
    // The popup holds its picture once while it is showing.
    EXPECT_EQ(pictures.HeldCount("pictures/a"), 1);
    popup->Hide();
    Step();
    manager->ShowAdsPopup(); // App B, whose icon is missing
    Step(3);
    EXPECT_FALSE(IconOn());
    // This is the complete list of errors, so it also proves that App A's icon loaded without one.
    EXPECT_THAT(log.Errors(), ElementsAre("Could not load app icon: no picture 'pictures/missing'"));
    // A failed icon doesn't stop the rest: the app's name is still shown.
    EXPECT_EQ(Child("Name").GetComponent<Engine::Text>()->GetText(), "App B");
}

TEST_F(AppAdsPopupTest, ItCountsAsAVisibleAdFromShownToHidden) {
    Build(0);
    manager->ShowAdsPopup();
    // Checked without a step: the event is sent within the call that shows the popup, and likewise
    // by Hide below.
    EXPECT_THAT(visibility, ElementsAre(true));
    Step(2);
    popup->Hide();
    EXPECT_THAT(visibility, ElementsAre(true, false));
}

} // namespace
