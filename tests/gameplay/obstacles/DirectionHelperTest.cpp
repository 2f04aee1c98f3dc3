/*
 * Checks an arrow that points at a parking place: which bay it takes as its target, which way it
 * turns and when its mesh is drawn. Objects are built from JSON, bays before the arrow, and the
 * world then steps so that the arrow can react. The results are read from its transform, its
 * target and the renderer on its child.
 */
#include "gameplay/GameplayFixture.hpp"

#include "gameplay/ParkingPlace.hpp"
#include "gameplay/obstacles/DirectionHelper.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/Renderer.hpp"

#include <glm/geometric.hpp>

namespace GameplayTest {
namespace {

using Gameplay::DirectionHelper;
using Gameplay::ParkingPlace;

/// An arrow hidden within 5 m of its target, its mesh on a child object.
std::string ArrowDescription(const std::string& name = "Arrow") {
    return R"({"name":")" + name + R"(","components":[
        {"type":"DirectionHelper","fields":{"_distanceFromTargetToHide":5}}],
      "children":[{"name":"Mesh","components":[{"type":"ShapeRenderer","fields":{"shape":"arrow"}}]}]})";
}

/// A level layout holding a parking place at `x`.
std::string LayoutDescription(const std::string& name, float x, bool active = true) {
    // The layout sets no position of its own, so `x` is also the bay's world position. `active`
    // applies to the layout, not to the bay itself.
    return R"({"name":")" + name + R"(","active":)" + (active ? "true" : "false") + R"(,
      "children":[{"name":"Bay","transform":{"position":[)" +
           std::to_string(x) + R"(,0,0]},"components":[{"type":"ParkingPlace"}]}]})";
}

class DirectionHelperTest : public GameplayFixture {};

struct ArrowCase {
    const char* Label;
    /// The arrow's position; the bay is at the origin.
    glm::vec3 Position;
    bool Drawn;
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.Label;
}

class DirectionHelperDistanceTest : public DirectionHelperTest,
                                    public ::testing::WithParamInterface<ArrowCase> {};

// The direction is checked in the hidden cases too: only the child's renderer is switched off, and
// the arrow goes on turning.
TEST_P(DirectionHelperDistanceTest, ArrowIsDrawnOnlyFartherThanTheHidingDistanceAndPointsAtTheBay) {
    const ArrowCase& c = GetParam();
    Build(LayoutDescription("Layout", 0.0f));
    auto& arrow = Build(ArrowDescription());
    arrow.GetTransform().SetPosition(c.Position);

    Step();

    EXPECT_EQ(Get<Engine::Renderer>(arrow, "Mesh").Enabled(), c.Drawn);
    glm::vec3 forward = arrow.GetTransform().Forward();
    // With the bay at the origin, the way to it is the negated position: from (3, 0, 4) it is
    // (-0.6, 0, -0.8).
    glm::vec3 expected = glm::normalize(-c.Position);
    EXPECT_NEAR(forward.x, expected.x, 1e-5f);
    EXPECT_NEAR(forward.z, expected.z, 1e-5f);
    EXPECT_NEAR(arrow.GetTransform().Up().y, 1.0f, 1e-5f) << "the world's up stays up";
}

// The limit itself counts as hidden. (3, 0, 4) is exactly 5 m away, measured over both axes, and
// (-40, 0, 30) is 50 m away.
INSTANTIATE_TEST_SUITE_P(Distances, DirectionHelperDistanceTest,
                         ::testing::Values(ArrowCase{"ExactlyAtTheHidingDistance", {0, 0, -5}, false},
                                           ArrowCase{"OneCentimetreFarther", {0, 0, -5.01f}, true},
                                           ArrowCase{"ExactlyAtItAcross", {3, 0, 4}, false},
                                           ArrowCase{"Far", {-40, 0, 30}, true}),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST_F(DirectionHelperTest, PointsAtTheFirstActiveParkingPlace) {
    // Built first and on the opposite side, so an arrow that ignored activity would turn to +x
    // instead of -x.
    Build(LayoutDescription("OtherLevel", 10.0f, false));
    auto& level = Build(LayoutDescription("ThisLevel", -10.0f));
    auto& arrow = Build(ArrowDescription());

    Step();

    EXPECT_EQ(Get<DirectionHelper>(arrow).Target(), &Get<ParkingPlace>(level, "Bay"));
    EXPECT_NEAR(arrow.GetTransform().Forward().x, -1.0f, 1e-5f);
}

TEST_F(DirectionHelperTest, WithoutAParkingPlaceTheArrowStaysAsItIs) {
    auto& arrow = Build(ArrowDescription());
    // Two steps, so a later update without a target is covered as well as the first.
    Step(2);
    EXPECT_EQ(Get<DirectionHelper>(arrow).Target(), nullptr);
    EXPECT_TRUE(Get<Engine::Renderer>(arrow, "Mesh").Enabled());
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());
}

TEST_F(DirectionHelperTest, SwitchVisibilityFlipsEveryArrowAndTwiceRestoresThem) {
    Build(LayoutDescription("Layout", 0.0f));
    auto& shown = Build(ArrowDescription("Shown"));
    auto& hidden = Build(ArrowDescription("Hidden"));
    Step();
    // Puts the two arrows in opposite states, which tells a flip from a call that sets them all
    // alike.
    hidden.SetActive(false);

    DirectionHelper::SwitchVisibility();
    EXPECT_FALSE(shown.ActiveSelf());
    EXPECT_TRUE(hidden.ActiveSelf()) << "a hidden arrow still hears the request";

    DirectionHelper::SwitchVisibility();
    EXPECT_TRUE(shown.ActiveSelf());
    EXPECT_FALSE(hidden.ActiveSelf());
}

} // namespace
} // namespace GameplayTest
