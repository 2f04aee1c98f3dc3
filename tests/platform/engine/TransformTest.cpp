/*
 * Checks positions, rotations, scales and parent links of transforms, and that poses derived from
 * a parent stay correct when anything above changes. Most tests start from the fixture's parent,
 * which is moved, turned and scaled at once, so a step left out or applied in the wrong order
 * gives a visibly different number. World values come from applying scale, then rotation, then
 * translation at each level up to the root.
 */
#include "platform/engine/Transform.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

namespace EngineTest {
namespace {

// Loose enough for float rounding through a few matrix products, at coordinates of around 100 or
// less.
constexpr float EPS = 1e-4f;

void ExpectVecNear(glm::vec3 actual, glm::vec3 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, EPS) << what;
    EXPECT_NEAR(actual.y, expected.y, EPS) << what;
    EXPECT_NEAR(actual.z, expected.z, EPS) << what;
}

class TransformTest : public EngineFixture {
protected:
    /// A parent at (10, 0, 5), turned 90° about y, scaled 2, with a child under it.
    void SetUp() override {
        parent = &Make("Parent").GetTransform();
        parent->SetLocalPosition({10.0f, 0.0f, 5.0f});
        parent->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        parent->SetLocalScale(glm::vec3(2.0f));
        // The child's own local values stay at their defaults, so a test sees just the parent's
        // effect until it changes them.
        child = &Make("Child", &parent->GetGameObject()).GetTransform();
    }

    Engine::Transform* parent = nullptr;
    Engine::Transform* child = nullptr;
};

TEST_F(TransformTest, WorldAndLocalPositionThroughARotatedScaledParent) {
    // Local +x, doubled, turned 90° about y, becomes world -z.
    child->SetLocalPosition({1.0f, 0.0f, 0.0f});
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved by (10, 0, 5), which gives
    // (10, 0, 3).
    ExpectVecNear(child->Position(), {10.0f, 0.0f, 3.0f});

    child->SetPosition({10.0f, 1.0f, 9.0f});
    // The way back: (10, 1, 9) minus the parent's position is (0, 1, 4), turned back it is (-4, 1,
    // 0), and halved it is (-2, 0.5, 0).
    ExpectVecNear(child->LocalPosition(), {-2.0f, 0.5f, 0.0f});
    ExpectVecNear(child->Position(), {10.0f, 1.0f, 9.0f});
    ExpectVecNear(child->LossyScale(), glm::vec3(2.0f));
    ExpectVecNear(child->Forward(), {1.0f, 0.0f, 0.0f}, "the child turns with its parent");
}

TEST_F(TransformTest, TransformPointAndInverseTransformPointRoundTripWithScale) {
    child->SetLocalPosition({0.5f, -1.0f, 2.0f});
    child->SetLocalEulerAngles({20.0f, -35.0f, 10.0f});
    // Different factors per axis show up an inverse that undoes rotation and scale in the wrong
    // order; a uniform scale would hide it.
    child->SetLocalScale({1.0f, 3.0f, 0.5f});
    for (glm::vec3 point : {glm::vec3(0.0f), glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(-7.0f, 0.25f, 100.0f)}) {
        glm::vec3 world = child->TransformPoint(point);
        ExpectVecNear(child->InverseTransformPoint(world), point);
    }
    // The scale counts: a local unit step on x is two metres in the world.
    ExpectVecNear(parent->TransformPoint({1.0f, 0.0f, 0.0f}), {10.0f, 0.0f, 3.0f});
    ExpectVecNear(parent->InverseTransformPoint({10.0f, 0.0f, 3.0f}), {1.0f, 0.0f, 0.0f});
}

TEST_F(TransformTest, ForwardFollowsEulerAngles) {
    struct Case {
        glm::vec3 Euler;
        glm::vec3 Forward;
    };
    // These fix the sign conventions: positive yaw turns forward from +z to +x, positive pitch
    // tips it down to -y, and roll leaves it alone.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}},    {{0, 90, 0}, {1, 0, 0}},  {{0, 180, 0}, {0, 0, -1}},
        {{0, -90, 0}, {-1, 0, 0}}, {{90, 0, 0}, {0, -1, 0}}, {{0, 0, 45}, {0, 0, 1}},
    };
    auto& t = Make("T").GetTransform();
    for (const Case& c : cases) {
        t.SetEulerAngles(c.Euler);
        ExpectVecNear(t.Forward(), c.Forward, "forward");
    }
    t.SetEulerAngles({0, 90, 0});
    ExpectVecNear(t.Right(), {0, 0, -1}, "right");
    ExpectVecNear(t.Up(), {0, 1, 0}, "up");
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        glm::vec3 Set;
        glm::vec3 Read;
    };
    // Negative angles come back with 360 added, so -90 reads as 270, and a full turn reads as 0
    // rather than 360.
    const Case cases[] = {
        {{10, 30, 0}, {10, 30, 0}},     {{0, -90, 0}, {0, 270, 0}}, {{-10, 0, 0}, {350, 0, 0}},
        {{45, 120, 15}, {45, 120, 15}}, {{0, 360, 0}, {0, 0, 0}},
    };
    auto& t = Make("T").GetTransform();
    for (const Case& c : cases) {
        t.SetLocalEulerAngles(c.Set);
        glm::vec3 read = t.LocalEulerAngles();
        EXPECT_NEAR(read.x, c.Read.x, 1e-3f);
        EXPECT_NEAR(read.y, c.Read.y, 1e-3f);
        EXPECT_NEAR(read.z, c.Read.z, 1e-3f);
    }
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetWithUpKept) {
    auto& t = Make("T").GetTransform();
    t.SetPosition({1.0f, 0.0f, 1.0f});
    // Straight ahead, to the side, and behind with a rise of 2, so both yaw and pitch are needed.
    for (glm::vec3 target : {glm::vec3(1, 0, 5), glm::vec3(4, 0, 1), glm::vec3(-3, 2, -2)}) {
        t.LookAt(target);
        ExpectVecNear(t.Forward(), glm::normalize(target - t.Position()), "forward");
        // A horizontal right vector means no roll, and the next check rules out the upside-down
        // pose that also has one.
        EXPECT_NEAR(t.Right().y, 0.0f, EPS) << "no roll";
        EXPECT_GT(t.Up().y, 0.0f);
    }

    // A target at the transform's own position gives a zero direction, which cannot be normalized,
    // so the rotation has to stay as it was.
    glm::quat before = t.Rotation();
    t.LookAt(t.Position());
    // For unit quaternions a dot product of 1 means the same rotation.
    EXPECT_NEAR(glm::dot(before, t.Rotation()), 1.0f, EPS) << "looking at itself changes nothing";

    // Under a turned parent the world forward still points at the target.
    child->SetLocalPosition({0, 0, 0});
    // The child sits at the parent's position (10, 0, 5), so the target lies along world +z. The
    // parent's 90° turn must be cancelled in the child's local rotation.
    child->LookAt({10.0f, 0.0f, 20.0f});
    ExpectVecNear(child->Forward(), {0, 0, 1}, "child forward");
}

TEST_F(TransformTest, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    auto& t = Make("T").GetTransform();
    t.SetPosition({3.0f, 1.0f, 2.0f});
    t.SetEulerAngles({0.0f, 30.0f, 0.0f});
    glm::vec3 forward = t.Forward();

    t.SetParent(parent);
    EXPECT_EQ(t.Parent(), parent);
    ExpectVecNear(t.Position(), {3.0f, 1.0f, 2.0f}, "position");
    ExpectVecNear(t.Forward(), forward, "forward");
    // World scale stays 1 under a parent scaled by 2, so the local scale has to become 0.5.
    ExpectVecNear(t.LossyScale(), glm::vec3(1.0f), "scale");

    t.SetParent(nullptr);
    EXPECT_EQ(t.Parent(), nullptr);
    ExpectVecNear(t.Position(), {3.0f, 1.0f, 2.0f}, "back at the root");

    // At the root local and world agree, so this is (3, 1, 2). Keeping it under the parent moves
    // the world position to (14, 2, -1).
    glm::vec3 local = t.LocalPosition();
    t.SetParent(parent, false);
    ExpectVecNear(t.LocalPosition(), local, "local kept");
    ExpectVecNear(t.Position(), parent->TransformPoint(local), "world moved with the parent");
}

// A grandchild's world pose, read once and kept, must follow every kind of change above it,
// whichever part of it was read before (a position keeps the parents' matrices, a rotation only
// the rotations).
TEST_F(TransformTest, AKeptWorldPoseFollowsEveryChangeAboveIt) {
    auto& grandchild = Make("Grandchild", &child->GetGameObject()).GetTransform();
    grandchild.SetLocalPosition({0.0f, 0.0f, 1.0f});
    auto& other = Make("Other").GetTransform();
    other.SetLocalPosition({-3.0f, 2.0f, 0.0f});
    // The changes add up, since none is undone before the next. The expected pose is therefore
    // computed from the current local values and not written out as numbers.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"SetLocalPosition",
         [&] {
             parent->SetLocalPosition({1.0f, 2.0f, 3.0f});
         }},
        {"SetPosition",
         [&] {
             child->SetPosition({4.0f, 0.0f, 4.0f});
         }},
        {"SetLocalRotation",
         [&] {
             parent->SetLocalRotation(Engine::EulerToQuat({0.0f, 30.0f, 0.0f}));
         }},
        {"SetLocalEulerAngles",
         [&] {
             child->SetLocalEulerAngles({10.0f, 0.0f, 0.0f});
         }},
        {"SetRotation",
         [&] {
             parent->SetRotation(Engine::EulerToQuat({0.0f, 0.0f, 45.0f}));
         }},
        {"Rotate",
         [&] {
             child->Rotate({0.0f, 15.0f, 0.0f});
         }},
        {"LookAt",
         [&] {
             parent->LookAt({0.0f, 0.0f, 100.0f});
         }},
        {"SetLocalScale", [&] { parent->SetLocalScale(glm::vec3(0.5f)); }},
        {"SetParent", [&] { child->SetParent(&other, false); }},
    };
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"position and rotation read",
         [&] {
             (void)grandchild.Position();
             (void)grandchild.Rotation();
         }},
        {"rotation read", [&] { (void)grandchild.Rotation(); }},
        {"matrix read", [&] { (void)grandchild.LocalToWorldMatrix(); }},
    };
    for (const auto& [readName, read] : reads) {
        for (const auto& [changeName, change] : changes) {
            // Reading first makes the grandchild keep a pose, which the change then has to
            // invalidate. Without this read a stale value could not show up.
            read();
            change();
            std::string name = std::string(changeName) + ", " + readName;
            // What a fresh walk up the parents gives.
            glm::mat4 expected(1.0f);
            for (const Engine::Transform* t = &grandchild; t; t = t->Parent()) {
                // Each parent's matrix goes on the left of what has been gathered so far, so the
                // grandchild's own matrix is applied to a point first and the root's last.
                expected = glm::translate(glm::mat4(1.0f), t->LocalPosition()) *
                           glm::mat4_cast(t->LocalRotation()) * glm::scale(glm::mat4(1.0f), t->LocalScale()) *
                           expected;
            }
            ExpectVecNear(grandchild.Position(), glm::vec3(expected[3]), name.c_str());
            // Column 2 is the local z axis in world space; it still carries the scale, hence the
            // normalizing. Column 3 above is the translation.
            ExpectVecNear(grandchild.Forward(), glm::normalize(glm::vec3(expected[2])), name.c_str());
        }
    }
}

TEST_F(TransformTest, SetParentUnderOwnDescendantIsRefused) {
    // Accepting this would close a loop of parents, and a walk up to the root, like the one in the
    // test above, would never end.
    EXPECT_THROW(parent->SetParent(child), std::logic_error);
    EXPECT_EQ(child->Parent(), parent);
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDisablesTheObject) {
    auto& inactive = Make("Inactive");
    inactive.SetActive(false);
    auto& mover = Make("Mover");
    AddProbe(mover);
    Take();

    mover.GetTransform().SetParent(&inactive.GetTransform());
    // Mover's own active flag is not touched. The callbacks come from the parent's state alone,
    // and a return to the root reverses it.
    EXPECT_EQ(Take(), CallLog{"Mover:OnDisable"});
    mover.GetTransform().SetParent(nullptr);
    EXPECT_EQ(Take(), CallLog{"Mover:OnEnable"});
}

} // namespace
} // namespace EngineTest
