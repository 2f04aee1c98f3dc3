// The music mutes while an ad is on screen, in the whole game: the cross-promotion popup from
// the moment it is shown to the moment it has hidden.
#include "app/GameSession.hpp"
#include "audio/MusicManager.hpp"
#include "core/GameManager.hpp"
#include "harness/StillMenuAssets.hpp"
#include "harness/TempDir.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/World.hpp"
#include "ui/UIContext.hpp"
#include "ui/UIManager.hpp"
#include "ui/popups/AppAdsPopup.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AdMusicTest, TheMenuMusicIsMutedExactlyWhileTheCrossPromotionPopupIsUp) {
    Testing::TempDir scratch;
    App::Options options;
    options.Assets = Testing::StillMenuAssets(scratch);
    options.DataDir = scratch.Path() / "data";
    options.Headless = true;
    App::MakeDataDir(options.DataDir);
    Engine::VirtualClock clock;
    {
        // The session keeps working with the clock declared outside this block, so the clock has
        // to outlive it. The block ends the session before the static state is reset below.
        App::GameSession session(options, clock);
        session.Start(std::nullopt);
        auto steps = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                // Time moves only by this call, so 60 frames are one simulated second however fast
                // the test runs.
                clock.Advance(1.0 / 60.0);
                session.World().Step();
            }
        };
        // Three simulated seconds take the start-up to the menu, before the music source and the
        // popup are looked up.
        steps(180);
        Engine::AudioSource* music = session.Container().Resolve<Services::MusicManager>().Source();
        ASSERT_NE(music, nullptr);
        UI::UIManager* screens = UI::UIManager::Instance();
        ASSERT_NE(screens, nullptr);
        UI::Popups::AppAdsPopup* popup = screens->Context()->Popups().AppAdsPopup.Get();
        ASSERT_NE(popup, nullptr);
        EXPECT_FALSE(music->Mute());
        screens->ShowAdsPopup();
        // No frame is stepped between the show and this check, so the mute must happen within the
        // call itself; the same holds for the unmute after Hide.
        EXPECT_TRUE(music->Mute());
        steps(60);
        EXPECT_TRUE(music->Mute());
        popup->Hide();
        EXPECT_FALSE(music->Mute());
    }
    Core::GameManager::ResetStaticState();
}

} // namespace
