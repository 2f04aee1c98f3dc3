// A hinge between two bodies, one the child of the other's object (the halves of an
// articulated bus).
#include "platform/physics/HingeJoint.hpp"

#include "platform/assets/AssetError.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/PlanePose.hpp"

#include "platform/physics/PhysicsFixture.hpp"

#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace PhysicsTest {
namespace {

class HingeJointTest : public PhysicsFixture {
protected:
    /// A 4 m front body at the origin heading +z (held still by game code when `held`) and,
    /// under it, a 4 m rear body whose origin is 5 m behind, hinged halfway between them.
    void MakePair(float maxAngle = 30.0f, bool held = true) {
        front = &Make("Front");
        frontBody = &AddBody(*front, 1000.0f, held ? Engine::BodyType::Kinematic : Engine::BodyType::Dynamic);
        AddBox(*front, {2.0f, 4.0f});
        rear = &Make("Rear", {0.0f, 0.0f, -5.0f}, 0.0f, front);
        rearBody = &AddBody(*rear, 500.0f);
        AddBox(*rear, {2.0f, 4.0f});
        hinge = &rear->AddComponent<Engine::HingeJoint>();
        hinge->SetConnectedBody(frontBody);
        hinge->SetAnchors({0.0f, 2.5f}, {0.0f, -2.5f});
        hinge->SetMaxAngle(maxAngle);
    }
    /// Twists the rear about the hinge with `torque` N·m at every step.
    void Twist(float torque) {
        rearBody->BeforeStep.Add([this, torque](float) { rearBody->AddTorque(torque); });
    }

    Engine::GameObject* front = nullptr;
    Engine::GameObject* rear = nullptr;
    Engine::Rigidbody* frontBody = nullptr;
    Engine::Rigidbody* rearBody = nullptr;
    Engine::HingeJoint* hinge = nullptr;
};

TEST_F(HingeJointTest, TheRearTurnsAboutTheHingeNoFurtherThanTheLimit) {
    MakePair(30.0f);
    Twist(20000.0f);
    Tick(100);
    ASSERT_TRUE(hinge->IsSimulated());
    // Turned right of the front, held at the limit, its front end still at the hinge.
    EXPECT_NEAR(hinge->Angle(), 30.0f, 1.0f);
    glm::vec3 hingePoint = rear->GetTransform().Position() + rear->GetTransform().Forward() * 2.5f;
    glm::vec3 frontEnd = front->GetTransform().Position() - front->GetTransform().Forward() * 2.5f;
    EXPECT_LT(glm::length(hingePoint - frontEnd), 0.05f);
}

TEST_F(HingeJointTest, TheChildBodyKeepsItsOwnPoseWhileItsParentMoves) {
    MakePair(30.0f, false);
    // The front's body made again comes after the rear's in the simulation: its pose is written
    // last and carries the rear's transform along.
    Tick();
    frontBody->SetEnabled(false);
    frontBody->SetEnabled(true);
    // Only the front is pushed sideways and turned; the rear is dragged by the hinge alone, so
    // its transform must be where its body is, not where its parent carried it.
    frontBody->BeforeStep.Add([this](float) {
        frontBody->AddForce({3000.0f, 0.0f, 0.0f});
        frontBody->AddTorque(4000.0f);
    });
    Tick(60);
    glm::vec3 position = rear->GetTransform().Position();
    EXPECT_NEAR(position.x, rearBody->Position().x, 1e-4f);
    EXPECT_NEAR(position.z, rearBody->Position().z, 1e-4f);
    EXPECT_NEAR(hinge->Angle(),
                glm::degrees(Engine::YawOf(rear->GetTransform().Rotation()) -
                             Engine::YawOf(front->GetTransform().Rotation())),
                0.01f);
    EXPECT_GT(std::abs(hinge->Angle()), 1.0f);
}

TEST_F(HingeJointTest, ABodyTakenOutAndBackBringsTheHingeBack) {
    for (bool disableFront : {false, true}) {
        SCOPED_TRACE(disableFront ? "the front body" : "the rear body");
        MakePair(20.0f);
        Tick();
        ASSERT_TRUE(hinge->IsSimulated());
        Engine::Rigidbody* taken = disableFront ? frontBody : rearBody;
        taken->SetEnabled(false);
        EXPECT_FALSE(hinge->IsSimulated());
        Tick();
        taken->SetEnabled(true);
        Twist(20000.0f);
        Tick(100);
        EXPECT_TRUE(hinge->IsSimulated());
        EXPECT_NEAR(hinge->Angle(), 20.0f, 1.0f);
        Engine::Destroy(*front);
        Tick();
    }
}

TEST_F(HingeJointTest, AHingeWithoutItsBodiesOrWithABadLimitIsRefused) {
    struct Case {
        const char* Name;
        const char* Rear;
        const char* Expected;
    };
    const Case cases[] = {
        {"no limit", R"({"type":"HingeJoint","fields":{"ConnectedBody":"","MaxAngle":180}})", "MaxAngle"},
        {"no body of its own", R"({"type":"HingeJoint","fields":{"ConnectedBody":""}})", "a Rigidbody on"},
        {"no connected body", R"({"type":"HingeJoint","fields":{}})", "ConnectedBody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool withBody = std::string(c.Name) != "no body of its own";
        std::string rearComponents = std::string(withBody ? R"({"type":"Rigidbody"},)" : "") + c.Rear;
        nlohmann::json description = nlohmann::json::parse(
            R"({"name":"Bus","components":[{"type":"Rigidbody"}],
                "children":[{"name":"Rear","components":[)" +
            rearComponents + "]}]}");
        Engine::ObjectTemplate objectTemplate("templates/Test", "Test.json", description);
        try {
            Engine::ObjectBuilder::Instantiate(world, objectTemplate, nullptr);
            ADD_FAILURE() << "loaded";
        } catch (const Engine::AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace PhysicsTest
