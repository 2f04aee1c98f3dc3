#include "platform/assets/AssetRegistry.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/render/ShapeRenderer.hpp"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

/// The last `n` registration problems of a registry.
std::vector<std::string> Last(const std::vector<std::string>& all, size_t n) {
    return {all.end() - static_cast<std::ptrdiff_t>(std::min(n, all.size())), all.end()};
}

// Registration runs from static initialisers, where a throw ends the program with no message:
// a bad one is kept for the program to report, and the first registration of a name stands.

TEST(ComponentRegistryTest, ABadRegistrationIsRecordedNotThrownAndTheFirstOneStands) {
    auto other = [] { return std::unique_ptr<Engine::Component>(); };
    EXPECT_FALSE(Engine::ComponentRegistry::Register("ShapeRenderer", other));
    EXPECT_FALSE(Engine::ComponentRegistry::Register("", other));
    EXPECT_FALSE(Engine::ComponentRegistry::Register("Wheel", nullptr));
    EXPECT_THAT(Last(Engine::ComponentRegistry::RegistrationErrors(), 3),
                ElementsAre("Component type registered twice: ShapeRenderer",
                            "A component type was registered with no name",
                            "Component type registered with no factory: Wheel"));
    EXPECT_NE(dynamic_cast<Engine::ShapeRenderer*>(Engine::ComponentRegistry::Create("ShapeRenderer").get()),
              nullptr);
    EXPECT_FALSE(Engine::ComponentRegistry::Has("Wheel"));
}

TEST(AssetRegistryTest, ABadRegistrationIsRecordedNotThrownAndTheFirstOneStands) {
    auto other = [] { return std::unique_ptr<Engine::Asset>(); };
    EXPECT_FALSE(Engine::AssetRegistry::Register("FloatVariable", other));
    EXPECT_FALSE(Engine::AssetRegistry::Register("", other));
    EXPECT_THAT(Last(Engine::AssetRegistry::RegistrationErrors(), 2),
                ElementsAre("Asset kind registered twice: FloatVariable",
                            "An asset kind was registered with no name"));
    EXPECT_NE(Engine::AssetRegistry::Create("FloatVariable"), nullptr);
}

} // namespace
