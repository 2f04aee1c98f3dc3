/*
 * Drives the ad SDK frame by frame and checks which callbacks arrive and when. Each SDK test
 * passes MakeSdk a string of delays and outcomes, makes requests, and steps the clock. The calls
 * list then holds entries of the form "event@seconds", so an expected time is the number of frames
 * stepped so far divided by 60. The last two tests use no SDK: they check how the same settings
 * are read from an override string and from a settings file.
 */
#include "ads/AdFixture.hpp"
#include "harness/TempDir.hpp"
#include "platform/adsdk/AdSdkBehaviour.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class AdSdkTest : public Testing::AdFixture {};

TEST_F(AdSdkTest, EveryCallbackComesOnALaterFrameNeverInsideTheCall) {
    MakeSdk("init=0;load=0;close=0");
    bool ready = false;
    sdk->OnSdkInitialized.Add([&](const Engine::SdkConfiguration&) { ready = true; });
    sdk->InitializeSdk();
    // Even with a delay of 0 the callback waits for the next frame, so a caller can finish its own
    // work before it is called back.
    EXPECT_FALSE(ready);
    Step();
    EXPECT_TRUE(ready);

    sdk->LoadInterstitial(INTERSTITIAL);
    EXPECT_TRUE(calls.empty());
    Step();
    sdk->ShowInterstitial(INTERSTITIAL);
    EXPECT_TRUE(sdk->IsInterstitialVisible());
    // Two frames have passed, one for initialization and one for the load: 2/60 = 0.033. The show
    // has just been requested and is not reported yet, although the ad already counts as visible.
    EXPECT_THAT(calls, ElementsAre("loaded@0.033"));
    Step();
    ASSERT_TRUE(sdk->CloseInterstitial());
    // Loaded and displayed have arrived. The close was accepted, but its hidden report waits for
    // the next frame.
    EXPECT_EQ(calls.size(), 2u);
    Step();
    EXPECT_THAT(calls, ElementsAre("loaded@0.033", "displayed@0.050", "hidden@0.067"));
    EXPECT_EQ(sdk->ShownCount(), 1);
}

TEST_F(AdSdkTest, TheFillPatternRepeatsAndDelaysAreRealSeconds) {
    MakeSdk("init=0;load=0.5;close=0;fill=fail,fail,fill");
    for (int i = 0; i < 3; ++i) {
        sdk->LoadInterstitial(INTERSTITIAL);
        // Thirty frames are 0.5 s, exactly the load delay, so each round ends on the frame that
        // reports its own load.
        Step(30);
    }
    // A ready ad is not loaded again; once shown, the pattern goes on from its start.
    sdk->LoadInterstitial(INTERSTITIAL);
    sdk->ShowInterstitial(INTERSTITIAL);
    Step();
    ASSERT_TRUE(sdk->CloseInterstitial());
    // Requested at frame 91, or 1.517 s, before the frame that reports hidden. The result is
    // therefore due at 2.017 s, and it is the pattern's first entry again, a failure.
    sdk->LoadInterstitial(INTERSTITIAL);
    Step(30);
    EXPECT_THAT(calls, ElementsAre("failed@0.500", "failed@1.000", "loaded@1.500", "displayed@1.517",
                                   "hidden@1.533", "failed@2.017"));
}

TEST_F(AdSdkTest, TheCloseButtonComesAfterTheCloseDelayOfRealTime) {
    MakeSdk("init=0;load=0;close=5");
    sdk->LoadInterstitial(INTERSTITIAL);
    Step();
    sdk->ShowInterstitial(INTERSTITIAL);
    // 298 frames are 4.97 s, just short of the delay; the two frames stepped below bring it to 5
    // s.
    Step(60 * 5 - 2);
    EXPECT_FALSE(sdk->CanCloseInterstitial());
    EXPECT_FALSE(sdk->CloseInterstitial());
    Step(2);
    EXPECT_TRUE(sdk->CloseInterstitial());
    EXPECT_FALSE(sdk->IsInterstitialVisible());
}

TEST_F(AdSdkTest, ShowingWithNothingReadyOrWithDisplaysFailingReportsADisplayFailure) {
    MakeSdk("init=0;load=0;display=fail");
    // Nothing has been loaded, so this show fails for want of an ad. The second show has a ready
    // ad and fails because of display=fail.
    sdk->ShowInterstitial(INTERSTITIAL);
    Step();
    sdk->LoadInterstitial(INTERSTITIAL);
    Step();
    sdk->ShowInterstitial(INTERSTITIAL);
    Step();
    EXPECT_THAT(calls, ElementsAre("displayFailed@0.017", "loaded@0.033", "displayFailed@0.050"));
    EXPECT_FALSE(sdk->IsInterstitialVisible());
    // The failed display used up the ad, so another show would need a new load.
    EXPECT_FALSE(sdk->IsInterstitialReady(INTERSTITIAL));
}

TEST_F(AdSdkTest, ABannerIsOnScreenOnlyWhenShownAndLoaded) {
    MakeSdk("init=0;load=1;retry=10;fill=fail,fill");
    sdk->CreateBanner(BANNER, Engine::BannerPosition::BottomCenter);
    sdk->ShowBanner(BANNER);
    Step(61);
    EXPECT_THAT(calls, ElementsAre("bannerFailed@1.000"));
    EXPECT_FALSE(sdk->IsBannerVisible());
    // A show after a failure loads again, no sooner than the retry delay after it.
    sdk->ShowBanner(BANNER);
    // The failure came at 1 s and the retry delay is 10 s, so the load is due at 11 s. With the 61
    // frames before, this reaches frame 661, or 11.017 s.
    Step(60 * 10);
    EXPECT_EQ(calls.size(), 2u);
    // Compares only to a tenth and a zero, so either of the frames around 11 s is accepted.
    EXPECT_THAT(calls.back(), HasSubstr("bannerLoaded@11.0"));
    EXPECT_TRUE(sdk->IsBannerVisible());
    sdk->HideBanner(BANNER);
    EXPECT_FALSE(sdk->IsBannerVisible());
    // The banner is centred on x = 596 + 728 / 2 = 960 and its lower edge is at 990 + 90 = 1080,
    // the bottom centre of a 1920 by 1080 area.
    EXPECT_EQ(sdk->GetBannerLayout(BANNER).ToString(), "(x:596.00, y:990.00, width:728.00, height:90.00)");
}

TEST(AdSdkBehaviourTest, OverridesAreReadAndMalformedOnesRefusedWithTheItemNamed) {
    Engine::AdSdkBehaviour b;
    // Blanks around an item are ignored, and "nofill" counts as a load that fails.
    Engine::AdSdkBehaviour::ApplyOverride(" init=0.25 ; load=2;fill=fill,nofill;display=fail;close=3 ", b);
    EXPECT_DOUBLE_EQ(b.InitializationDelay, 0.25);
    EXPECT_DOUBLE_EQ(b.LoadDelay, 2.0);
    EXPECT_DOUBLE_EQ(b.CloseDelay, 3.0);
    EXPECT_THAT(b.FillPattern, ElementsAre(true, false));
    EXPECT_TRUE(b.DisplayFailure);

    struct Case {
        const char* Text;
        const char* Message;
    };
    for (const Case& c : {Case{"init", "'init': expected NAME=VALUE"},
                          Case{"load=-1", "'load=-1': expected a number of seconds"},
                          Case{"load=1s", "'load=1s': expected a number of seconds"},
                          Case{"fill=fill,,fill", "expected a fill pattern"},
                          Case{"display=maybe", "expected display=ok or display=fail"},
                          Case{"colour=red", "expected one of init, load"}}) {
        // ADD_FAILURE records an accepted text and lets the remaining cases run, where FAIL would
        // leave the test.
        try {
            Engine::AdSdkBehaviour::ApplyOverride(c.Text, b);
            ADD_FAILURE() << c.Text << " was taken";
        } catch (const Engine::AdSdkUsageError& e) {
            EXPECT_THAT(e.what(), HasSubstr(std::string("BUSBAY_ADSDK: ") + ""));
            EXPECT_THAT(e.what(), HasSubstr(c.Message)) << c.Text;
        }
    }
}

TEST(AdSdkBehaviourTest, AMalformedSettingsFileNamesTheField) {
    Testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "settings");
    std::ofstream(dir.Path() / "settings/adsdk.json") << R"({"loadDelay": "soon"})";
    Engine::AssetDatabase assets(dir.Path());
    try {
        Engine::AdSdkBehaviour::Load(assets);
        ADD_FAILURE() << "a text delay was taken";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.Pointer, "/loadDelay");
    }
}

} // namespace
