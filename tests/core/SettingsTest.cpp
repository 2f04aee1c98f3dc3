/*
 * Checks three building blocks of the game: settings read from JSON, a value that differs by
 * platform, and container bindings told apart by an identifier. JSON goes in through
 * Engine::JsonFields, which also carries the file name and a pointer prefix, so that an error can
 * name the spot. The container tests bind, then call Start, then resolve.
 */
#include "core/FloatVariable.hpp"
#include "core/GameSettings.hpp"
#include "core/LinkId.hpp"
#include "core/PlatformDependentReference.hpp"
#include "core/VariableInstallId.hpp"
#include "platform/assets/AssetRegistry.hpp"
#include "platform/di/DiContainer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(GameSettingsTest, NewAssetHoldsTheDefaults) {
    auto asset = Engine::AssetRegistry::Create("GameSettings");
    ASSERT_NE(asset, nullptr);
    // A cast to a reference throws std::bad_cast when the registry made another kind, so the
    // checks below cannot run on the wrong object.
    auto& settings = dynamic_cast<Settings::GameSettings&>(*asset);
    EXPECT_FLOAT_EQ(settings.MinGameLoadTime(), 1.0f);
    EXPECT_FLOAT_EQ(settings.CollisionDetectionCooldown(), 3.0f);
    EXPECT_TRUE(settings.ParkingSensorEnabled());
}

TEST(GameSettingsTest, ReadsAuthoredValuesAndRefusesNegativeTimes) {
    Settings::GameSettings settings;
    nlohmann::json good = {{"_minGameLoadTime", 2.5}};
    settings.LoadFields(Engine::JsonFields(good, "settings/GameSettings.json"));
    EXPECT_FLOAT_EQ(settings.MinGameLoadTime(), 2.5f);
    // The JSON above has no cooldown, and an absent field leaves the default of 3 in place.
    EXPECT_FLOAT_EQ(settings.CollisionDetectionCooldown(), 3.0f);

    nlohmann::json bad = {{"_collisionDetectionCooldown", -1}};
    try {
        settings.LoadFields(Engine::JsonFields(bad, "settings/GameSettings.json", "/fields"));
        FAIL() << "negative cooldown accepted";
    } catch (const Engine::AssetError& e) {
        // The pointer is the prefix handed to JsonFields followed by the field name.
        EXPECT_EQ(e.Pointer, "/fields/_collisionDetectionCooldown");
    }
}

TEST(PlatformDependentReferenceTest, DesktopBuildUsesTheDesktopEntry) {
    nlohmann::json j = {{"Android", "a"}, {"Mac", "m"}, {"IOS", "i"}, {"Windows", "w"}, {"UWP", "u"}};
    Utilities::PlatformDependentReference<std::string> ref;
    Engine::FieldCodec<Utilities::PlatformDependentReference<std::string>>::Decode(
        Engine::JsonFields(j, "f.json"), ref);
    EXPECT_EQ(ref.Android, "a");
    EXPECT_EQ(ref.UWP, "u");
    EXPECT_EQ(ref.GetPrefab(), "w");
}

TEST(TypedIdentifierTest, SameTypeBindingsAreToldApartByIdentifier) {
    Engine::DiContainer container;
    container.BindValue<std::string>(Core::LinkId::TermsOfUse, "https://busbay.example/terms");
    container.BindValue<std::string>(Core::LinkId::PrivacyPolicy, "https://busbay.example/privacy");
    container.Start();
    EXPECT_EQ(container.Resolve<std::string>(Core::LinkId::TermsOfUse), "https://busbay.example/terms");
    EXPECT_EQ(container.Resolve<std::string>(Core::LinkId::PrivacyPolicy), "https://busbay.example/privacy");
}

TEST(TypedIdentifierTest, EqualValuesOfDifferentIdentifierTypesNeverMatch) {
    Engine::DiContainer container;
    Variables::FloatVariable terms;
    container.BindInstance<Variables::FloatVariable>(Core::LinkId::TermsOfUse, terms);
    container.Start();
    // The two enumerators must share a number, or the lookup below could fail for the wrong
    // reason. Should a reordered enum part them, this stops the build.
    static_assert(static_cast<int>(Core::LinkId::TermsOfUse) ==
                  static_cast<int>(Variables::VariableInstallId::MusicVolume));
    EXPECT_THROW(container.Resolve<Variables::FloatVariable>(Variables::VariableInstallId::MusicVolume),
                 Engine::ResolutionError);
    // Comparing addresses shows that the container gives out the bound object itself, not a copy.
    EXPECT_EQ(&container.Resolve<Variables::FloatVariable>(Core::LinkId::TermsOfUse), &terms);
}

} // namespace
