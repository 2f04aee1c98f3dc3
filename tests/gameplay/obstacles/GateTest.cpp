/*
 * Drives a gate by calling its trigger handlers directly, with contacts made from a bus's
 * colliders, so the tests need no physics step. Entries and exits show in two places that are read
 * back: the gate's own in-bounds flag and a boolean parameter of the animator beside it.
 */
#include "gameplay/GameplayFixture.hpp"

#include "gameplay/obstacles/Gate.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/physics/BoxCollider.hpp"

#include <gmock/gmock.h>

namespace GameplayTest {
namespace {

using Gameplay::Obstacles::Gate;

/// A barrier with its trigger volume and its animator; `fields` adds authored gate fields.
std::string GateDescription(const std::string& fields = "", bool animator = true) {
    // `fields` is pasted between braces, so it must be bare JSON members. The animator entry
    // carries its own trailing comma, which keeps the JSON valid when the entry is left out.
    return R"({"name":"Gate","components":[
        {"type":"BoxCollider","fields":{"IsTrigger":true,"Size":[4,2]}},)" +
           std::string(animator ? R"({"type":"Animator","fields":{"parameters":{"IsOpen":false}}},)" : "") +
           R"({"type":"Gate","fields":{)" + fields + "}}]}";
}

class GateTest : public GameplayFixture {
protected:
    GateTest() { bus = &Build(BusDescription()); }

    Engine::TriggerContact Part(std::string_view collider) const {
        return TriggerBy(Get<Engine::BoxCollider>(*bus, collider));
    }

    Engine::GameObject* bus = nullptr;
};

// The gate keeps no count of the parts inside it: after two entries, a single exit closes it.
TEST_F(GateTest, EveryTaggedEntryOpensAndEveryTaggedExitCloses) {
    auto& object = Build(GateDescription());
    auto& gate = Get<Gate>(object);
    auto& animator = Get<Engine::Animator>(object);

    gate.OnTriggerEnter(Part("Nose"));
    EXPECT_TRUE(gate.IsPlayerInBounds());
    EXPECT_TRUE(animator.GetBool("IsOpen"));

    gate.OnTriggerEnter(Part("Tail"));
    gate.OnTriggerExit(Part("Nose")); // the tail is still inside
    EXPECT_FALSE(gate.IsPlayerInBounds());
    EXPECT_FALSE(animator.GetBool("IsOpen"));
}

TEST_F(GateTest, UntaggedBodiesAndLooseCollidersPassUnnoticed) {
    auto& object = Build(GateDescription());
    auto& gate = Get<Gate>(object);
    auto& car = Build(BusDescription({.Name = "Car", .Tag = "Untagged"}));
    auto& loose = Build(BusDescription({.Name = "Loose", .Body = false}));

    for (auto* visitor : {&car, &loose}) {
        gate.OnTriggerEnter(TriggerBy(Get<Engine::BoxCollider>(*visitor, "Nose")));
        EXPECT_FALSE(gate.IsPlayerInBounds()) << visitor->Name();
        EXPECT_FALSE(Get<Engine::Animator>(object).GetBool("IsOpen")) << visitor->Name();
    }

    // The bus opens the gate first, because on a closed gate an ignored exit would look the same
    // as one that closes it.
    gate.OnTriggerEnter(Part("Nose"));
    gate.OnTriggerExit(TriggerBy(Get<Engine::BoxCollider>(car, "Nose")));
    EXPECT_TRUE(gate.IsPlayerInBounds()) << "an untagged body leaving closes nothing";
}

TEST_F(GateTest, OpensByTheAuthoredParameterName) {
    auto& object = Build(GateDescription(R"("_openVarAnimatorName":"Raised")"));
    Get<Gate>(object).OnTriggerEnter(Part("Nose"));
    EXPECT_TRUE(Get<Engine::Animator>(object).GetBool("Raised"));
    EXPECT_FALSE(Get<Engine::Animator>(object).GetBool("IsOpen"));
}

// Loading itself fails: the error comes out of Build, before any trigger is handled.
TEST_F(GateTest, GateWithoutAnAnimatorFailsToLoad) {
    EXPECT_THAT(
        [&] { Build(GateDescription("", false)); },
        ::testing::ThrowsMessage<Engine::AssetError>(::testing::HasSubstr("expected an Animator on Gate")));
}

} // namespace
} // namespace GameplayTest
