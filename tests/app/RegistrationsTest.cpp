/*
 * Adds two bad registrations, a component type that is already there and an asset kind without a
 * factory, and expects the start-up check to return 1 and list both under one heading.
 */
#include "app/Registrations.hpp"

#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/ComponentRegistry.hpp"

#include <gmock/gmock.h>

#include <sstream>

namespace {

using ::testing::HasSubstr;

TEST(RegistrationsTest, ABrokenRegistrationStopsStartUpWithCode1AndNamesIt) {
    // Counts as the second registration because the program's own code has already registered this
    // type.
    Engine::ComponentRegistry::Register("LevelRoot", [] { return std::unique_ptr<Engine::Component>(); });
    Engine::AssetRegistry::Register("LevelData", nullptr);
    std::ostringstream err;
    EXPECT_EQ(App::CheckRegistrations(err), 1);
    EXPECT_THAT(err.str(),
                HasSubstr("busbay: the program was built with broken registrations and can't start:\n"));
    EXPECT_THAT(err.str(), HasSubstr("  Component type registered twice: LevelRoot\n"));
    EXPECT_THAT(err.str(), HasSubstr("  Asset kind registered with no factory: LevelData\n"));
}

} // namespace
