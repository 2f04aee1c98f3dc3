#pragma once

#include "harness/WorldFixture.hpp"
#include "platform/adsdk/AdSdk.hpp"

#include <memory>
#include <string>
#include <vector>

namespace Testing {

/// A world on the virtual clock with the local ad SDK in it, and a record of the SDK's
/// callbacks as "kind@seconds" (real time of the frame they came in).
class AdFixture : public WorldFixture {
protected:
    static constexpr const char* BANNER = "0123456789abcdef";
    static constexpr const char* INTERSTITIAL = "fedcba9876543210";

    /// Makes the SDK with no delays but the ones asked for, filling every load.
    void MakeSdk(const std::string& overrides = "init=0;load=0;close=5") {
        Engine::AdSdkBehaviour behaviour;
        Engine::AdSdkBehaviour::ApplyOverride(overrides, behaviour);
        sdk = std::make_unique<Engine::AdSdk>(world, behaviour);
        auto note = [this](const char* kind) {
            return [this, kind](const std::string&, const auto&...) { Note(kind); };
        };
        sdk->OnInterstitialLoaded.Add(note("loaded"));
        sdk->OnInterstitialLoadFailed.Add(note("failed"));
        sdk->OnInterstitialDisplayed.Add(note("displayed"));
        sdk->OnInterstitialHidden.Add(note("hidden"));
        sdk->OnInterstitialDisplayFailed.Add(note("displayFailed"));
        sdk->OnBannerLoaded.Add(note("bannerLoaded"));
        sdk->OnBannerLoadFailed.Add(note("bannerFailed"));
    }

    void Note(const char* kind) {
        char at[32];
        std::snprintf(at, sizeof at, "@%.3f", world.GetTime().RealTime);
        calls.push_back(std::string(kind) + at);
    }

    /// Steps until the close button is there and closes the interstitial.
    void CloseWhenAllowed() {
        for (int i = 0; i < 60 * 10 && !sdk->CanCloseInterstitial(); ++i) {
            Step();
        }
        ASSERT_TRUE(sdk->CloseInterstitial());
    }

    std::unique_ptr<Engine::AdSdk> sdk;
    std::vector<std::string> calls;
};

} // namespace Testing
