/*
 * Checks the interstitial and banner units directly against the local SDK, without the service
 * above them. The SDK is made first, with a text that fixes its delays and the outcome of its
 * loads, and the unit is then built on it. SDK callbacks and visibility changes go into one list
 * with the time of their frame, so tests can compare both order and gaps. Frames have to be
 * stepped for loads and their callbacks to arrive.
 */
#include "ads/AdFixture.hpp"
#include "ads/BannerAd.hpp"
#include "ads/InterstitialAd.hpp"
#include "core/EventManager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AdUnitsTest : public Testing::AdFixture {
protected:
    // The event outlives the fixture, so the destructor must unsubscribe with the same pair of
    // object and number. A listener left behind would write into a destroyed fixture.
    AdUnitsTest() {
        Core::EventManager::Ads::AdVisibilityChanged.SubscribeCallable(this, 1, [this](bool visible) {
            visibility.push_back(visible);
            Note(visible ? "visible" : "invisible");
        });
    }
    ~AdUnitsTest() override { Core::EventManager::Ads::AdVisibilityChanged.UnsubscribeCallable(this, 1); }

    std::vector<bool> visibility;
};

// The wait is two to the power of the attempt, in seconds: attempt 1 gives 2 s and attempt 6 gives
// 64 s, where it stays.
TEST(InterstitialRetryDelayTest, DoublesFromTwoSecondsUpToSixtyFour) {
    std::vector<int64_t> delays;
    for (int attempt = 1; attempt <= 8; ++attempt) {
        delays.push_back(Services::InterstitialRetryDelayMilliseconds(attempt));
    }
    EXPECT_THAT(delays, ElementsAre(2000, 4000, 8000, 16000, 32000, 64000, 64000, 64000));
}

TEST_F(AdUnitsTest, SevenFailedLoadsWaitTwoToSixtyFourSecondsAndASuccessResetsTheWait) {
    // Seven failures, a fill, then failures again.
    MakeSdk("init=0;load=0;close=0;fill=fail,fail,fail,fail,fail,fail,fail,fill,fail");
    Services::InterstitialAd unit(*sdk, INTERSTITIAL);
    auto seconds = [this](size_t i) { return std::stod(calls[i].substr(calls[i].find('@') + 1)); };
    // The waits add up to 2 + 4 + 8 + 16 + 32 + 64 + 64 = 190 s, so 195 s leave room for the
    // frames the callbacks take. The eight entries are seven failures and the fill.
    Step(60 * 195);
    ASSERT_EQ(calls.size(), 8u) << ::testing::PrintToString(calls);
    std::vector<long> gaps;
    for (size_t i = 1; i < 8; ++i) {
        // Each load's callback comes one frame after the load.
        gaps.push_back(std::lround(seconds(i) - seconds(i - 1) - FRAME));
    }
    EXPECT_THAT(gaps, ElementsAre(2, 4, 8, 16, 32, 64, 64));
    EXPECT_EQ(unit.RetryAttempt(), 0);

    // The ad shown and closed loads the next, which fails: the wait is 2 s again.
    unit.Show({});
    Step();
    ASSERT_TRUE(sdk->CloseInterstitial());
    // Three seconds are enough for the first failure, the 2 s wait and the second failure. A wait
    // that had not been reset would still be running.
    Step(60 * 3);
    std::vector<size_t> failures;
    for (size_t i = 8; i < calls.size(); ++i) {
        if (calls[i].starts_with("failed")) {
            failures.push_back(i);
        }
    }
    ASSERT_GE(failures.size(), 2u) << ::testing::PrintToString(calls);
    EXPECT_EQ(std::lround(seconds(failures[1]) - seconds(failures[0]) - FRAME), 2);
}

TEST_F(AdUnitsTest, HiddenLoadsTheNextAdThenReportsInvisibleThenCompletes) {
    MakeSdk();
    Services::InterstitialAd unit(*sdk, INTERSTITIAL);
    Step();
    int completions = 0;
    unit.Show([&] {
        ++completions;
        // The next ad was asked for before the completion: it is loading now.
        Note(sdk->PendingCount() > 0 ? "complete-after-load" : "complete-before-load");
        // Runs inside the completion, so the change to invisible must already have been reported.
        // The count of completions checked below shows that this code was reached.
        EXPECT_THAT(visibility, ElementsAre(true, false));
    });
    Step();
    EXPECT_THAT(visibility, ElementsAre(true));
    CloseWhenAllowed();
    Step();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(unit.HasCompletion());
    Step();
    EXPECT_THAT(calls.back(), HasSubstr("loaded"));
}

TEST_F(AdUnitsTest, ShowWithNothingReadyKeepsTheCompletionAndAFailedDisplayRunsItWithoutVisibility) {
    MakeSdk("init=0;load=0;display=fail");
    Services::InterstitialAd unit(*sdk, INTERSTITIAL);
    int first = 0;
    int second = 0;
    // The ad loads during the next frames, but that alone neither shows it nor runs the kept
    // completion.
    unit.Show([&] { ++first; }); // nothing loaded yet
    Step(3);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(unit.HasCompletion());
    // The unit holds one completion, so the first is dropped without ever running. A failed
    // display still runs the second, or its caller would wait forever.
    unit.Show([&] { ++second; }); // replaces it; the display fails
    Step(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(visibility.empty());
    EXPECT_FALSE(unit.HasCompletion());
}

TEST_F(AdUnitsTest, AFailedBannerIsShownAgainOnlyWhileItShouldBeShowing) {
    struct Case {
        bool Visible;
        int Shows;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        calls.clear();
        // The banner of the previous round is gone by now, so the SDK it referred to can be
        // replaced.
        MakeSdk("init=0;load=1;retry=0;fill=fail,fill");
        Services::BannerAd banner(*sdk, BANNER, Engine::Color::White());
        banner.SetVisibility(c.Visible);
        // A load takes 1 s: the first fails at about 1 s and the repeated one fills at about 2 s.
        // 130 frames are a little under 2.2 s, enough for both.
        Step(130);
        // Shown again after the failure: its next load fills.
        EXPECT_EQ(sdk->IsBannerVisible(), c.Shows == 1) << c.Visible;
        EXPECT_THAT(log.Errors(),
                    ::testing::Contains(HasSubstr("Failed to load banner! [NoFill] Msg:No house ad")));
        log.Clear();
    }
}

TEST_F(AdUnitsTest, ABannerIsCreatedHiddenAndLogsWhereItLoaded) {
    MakeSdk("init=0;load=0");
    Services::BannerAd banner(*sdk, BANNER, Engine::Color::White());
    Step(2);
    EXPECT_FALSE(sdk->IsBannerVisible());
    // The numbers fit a banner centred at the bottom of a 1920 by 1080 area: (1920 - 728) / 2 =
    // 596 and 1080 - 90 = 990.
    EXPECT_THAT(log.Infos(),
                ::testing::Contains("Banner loaded at os: (x:596.00, y:990.00, width:728.00, height:90.00)"));
    banner.SetVisibility(true);
    EXPECT_TRUE(sdk->IsBannerVisible());
}

} // namespace
