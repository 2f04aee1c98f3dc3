/*
 * Takes a parking bay through a bus's arrival, alignment checks and departure, and reads the
 * outcome from the tracked holder, the two flags and the colour of the marking. MakeBay has to run
 * before Enter, Exit, Emission or ZoneCentre, because these use the bay it stores. Outside the
 * physics test, Enter and Exit call the trigger callbacks directly, and a following Step lets the
 * place recompute its flags and colour from where the bus stands. Parameterised suites cover who
 * is tracked, where the front point lies and which way the bus points; the last test uses
 * simulated contacts instead.
 */
#include "gameplay/GameplayFixture.hpp"

#include "gameplay/ParkingPlace.hpp"
#include "gameplay/vehicle/VehicleParkingHolder.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/render/Renderer.hpp"

#include <glm/geometric.hpp>

#include <cmath>

namespace GameplayTest {
namespace {

using Gameplay::ParkingPlace;
using Gameplay::Vehicle::VehicleParkingHolder;

// Has to match the marking's _Emission in BayDescription. It differs from the three colours below,
// so reading it back shows that the place has not touched the marking.
constexpr Engine::Color AUTHORED{0.2f, 0.2f, 0.2f, 1.0f};
// Shown after the tracked bus leaves; the place does not go back to the authored colour.
constexpr Engine::Color DEFAULT{1.0f, 1.0f, 1.0f, 1.0f};
// Shown while a bus is tracked but not both checks hold. Green and blue are 235/255 and 4/255 as
// floats, since the tests compare colours with EXPECT_EQ and no tolerance.
constexpr Engine::Color VISITED{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr Engine::Color READY{0.0f, 1.0f, 0.0f, 1.0f};

/// A bay at (0, 0, 20) facing +z: a 4 × 12 m trigger volume, a 3 × 2 m front zone centred 5 m
/// ahead of the bay's centre ("FrontZone", at world z 25), and its marking ("Marking"), whose
/// authored emission is AUTHORED. `fields` adds authored fields of the place.
std::string BayDescription(const std::string& fields = "", float yaw = 0.0f) {
    // Extra fields are appended after the authored ones, so a key given again in `fields` comes
    // later in the same JSON object than the authored value.
    return R"({"name":"Bay","transform":{"position":[0,0,20],"rotation":[0,)" + std::to_string(yaw) + R"(,0]},
      "components":[{"type":"BoxCollider","fields":{"IsTrigger":true,"Size":[4,12]}},
                    {"type":"ParkingPlace","fields":{"_frontBounds":[3,2],"_frontCenter":"FrontZone",
                                                     "_mesh":"Marking")" +
           (fields.empty() ? "" : "," + fields) + R"(}}],
      "children":[{"name":"FrontZone","transform":{"position":[0,0,5]}},
                  {"name":"Marking","components":[{"type":"ShapeRenderer",
                                                   "fields":{"material":{"_Emission":[0.2,0.2,0.2,1]}}}]}]})";
}

class ParkingPlaceTest : public GameplayFixture {
protected:
    // Stores the new bay and its place for the helpers below; a second call would make them all
    // use the newer bay.
    ParkingPlace& MakeBay(const std::string& fields = "", float yaw = 0.0f) {
        bay = &Build(BayDescription(fields, yaw));
        place = &Get<ParkingPlace>(*bay);
        return *place;
    }

    // Reads the colour from the marking's renderer, so the tests check what is displayed and not a
    // value kept by the place.
    Engine::Color Emission() const {
        return Get<Engine::Renderer>(*bay, "Marking").GetMaterial().GetColor(ParkingPlace::EMISSION);
    }
    // Read from the transform and not fixed at z 25, because a bay built with a yaw carries its
    // zone round with it.
    glm::vec3 ZoneCentre() const { return bay->GetTransform().Find("FrontZone")->Position(); }

    /// Puts the bus down heading `yaw` degrees with its front point at `front` (world).
    static void Place(Engine::GameObject& bus, glm::vec3 front, float yaw = 0.0f) {
        // The rotation has to be set first, as Forward() below depends on it. The front point lies
        // 5 m ahead of the bus's origin: with yaw 0 and the front at z 25, the origin goes to z
        // 20.
        Engine::Transform& t = bus.GetTransform();
        t.SetEulerAngles({0.0f, yaw, 0.0f});
        t.SetPosition(front - t.Forward() * 5.0f);
    }

    // Works wherever the bus stands, since no overlap is needed; the position only matters to the
    // checks in the next Step.
    void Enter(Engine::GameObject& bus, std::string_view collider = "Nose") {
        place->OnTriggerEnter(TriggerBy(Get<Engine::BoxCollider>(bus, collider)));
    }
    void Exit(Engine::GameObject& bus, std::string_view collider = "Nose") {
        place->OnTriggerExit(TriggerBy(Get<Engine::BoxCollider>(bus, collider)));
    }

    // Null until MakeBay has run.
    Engine::GameObject* bay = nullptr;
    ParkingPlace* place = nullptr;
};

// Entry --------------------------------------------------------------------------------------

struct EntryCase {
    const char* Label;
    // Which parts the visiting bus has; an empty value gives the default bus with a tagged body
    // and a holder.
    BusOptions Bus;
    /// Tag of the nose collider's own object.
    const char* NoseTag;
    // Whether the place should take the visitor as its tracked bus.
    bool Tracked;
};

// Found by GoogleTest through argument-dependent lookup, so a failure prints the label instead of
// the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.Label;
}

class ParkingPlaceEntryTest : public ParkingPlaceTest, public ::testing::WithParamInterface<EntryCase> {};

// The visitor stands right in the zone and points the bay's way, so a tracked one reaches READY
// after one Step. When the visitor is refused, position and heading cannot be the cause, only its
// tag, body or holder.
TEST_P(ParkingPlaceEntryTest, OnlyATaggedBodyWithAHolderIsTrackedAndALaterBusIsStillAccepted) {
    const EntryCase& c = GetParam();
    MakeBay();
    auto& visitor = Build(BusDescription(c.Bus));
    // Overrides the tag on the collider's object only; the tag of the body's object comes from the
    // bus options.
    visitor.GetTransform().Find("Nose")->GetGameObject().SetTag(c.NoseTag);
    Place(visitor, ZoneCentre());

    Enter(visitor);
    Step();

    if (c.Tracked) {
        EXPECT_EQ(place->ParkingHolder(), &Get<VehicleParkingHolder>(visitor));
        EXPECT_EQ(Emission(), READY);
        EXPECT_TRUE(place->CanBeParked());
        return;
    }
    EXPECT_EQ(place->ParkingHolder(), nullptr);
    EXPECT_EQ(Emission(), AUTHORED) << "the marking keeps its authored colour";
    EXPECT_FALSE(place->FrontIsCorrect());
    EXPECT_FALSE(place->DirectionIsCorrect());

    // The place stayed empty, so the player's bus is still taken in.
    auto& bus = Build(BusDescription({.Name = "PlayerBus"}));
    // At 90 degrees off, the bus cannot become READY, so VISITED is the expected colour whether or
    // not the heading has been checked yet.
    Place(bus, ZoneCentre(), 90.0f);
    Enter(bus);
    EXPECT_EQ(place->ParkingHolder(), &Get<VehicleParkingHolder>(bus));
    // No Step has run since Enter, so the entry itself sets this colour.
    EXPECT_EQ(Emission(), VISITED);
}

// The first row has an untagged nose and is still tracked, so the tag is taken from the body's
// object. Each other row takes away the body's tag, the body or the holder, and two of them tag
// the nose to show that this does not make up for it.
INSTANTIATE_TEST_SUITE_P(
    Visitors, ParkingPlaceEntryTest,
    ::testing::Values(EntryCase{"TaggedBodyWithHolder", {}, "Untagged", true},
                      EntryCase{"UntaggedBody", {.Tag = "Untagged"}, "Untagged", false},
                      EntryCase{"TaggedColliderOfAnUntaggedBody", {.Tag = "Untagged"}, "Player", false},
                      EntryCase{"TaggedColliderWithoutBody", {.Body = false}, "Player", false},
                      EntryCase{"TaggedBodyWithoutHolder", {.Holder = false}, "Untagged", false}),
    [](const auto& info) { return std::string(info.param.Label); });

// Front zone -------------------------------------------------------------------------------

struct FrontCase {
    const char* Label;
    // Multiplies the zone's bounds along its own axes: a scale of 2 on x turns the half width of
    // 1.5 m into 3 m, so 2.9 is inside and 3.1 outside.
    glm::vec3 ZoneScale;
    float ZoneYaw;
    /// Where the bus's front point is, relative to the zone's centre, in world metres.
    glm::vec3 Offset;
    bool Inside;
};

void PrintTo(const FrontCase& c, std::ostream* os) {
    *os << c.Label;
}

class ParkingPlaceFrontTest : public ParkingPlaceTest, public ::testing::WithParamInterface<FrontCase> {};

// The bus keeps the bay's heading in every row, so the direction flag stays true and the colour
// depends on the front check alone.
TEST_P(ParkingPlaceFrontTest, FrontPointIsCheckedInTheZoneFrameWithInclusiveBounds) {
    const FrontCase& c = GetParam();
    MakeBay();
    Engine::Transform& zone = bay->GetTransform().Find("FrontZone")->GetTransform();
    // Scale and rotation are applied about the zone's own origin, so ZoneCentre() below is still
    // the same point.
    zone.SetLocalScale(c.ZoneScale);
    zone.SetLocalEulerAngles({0.0f, c.ZoneYaw, 0.0f});
    auto& bus = Build(BusDescription());
    Place(bus, ZoneCentre() + c.Offset);

    Enter(bus);
    Step();

    EXPECT_EQ(place->FrontIsCorrect(), c.Inside);
    EXPECT_TRUE(place->DirectionIsCorrect());
    EXPECT_EQ(Emission(), c.Inside ? READY : VISITED);
}

// The 3 × 2 bounds reach 1.5 m to each side and 1 m ahead and behind. Edge rows use 1.5 and 1,
// which floats hold exactly, so rounding cannot push them past the inclusive limit. In the zone
// turned by 90 degrees, the offset (0.9, 1.4) measures 1.4 across and 0.9 along, which fits;
// unturned, 1.4 along exceeds 1.
INSTANTIATE_TEST_SUITE_P(
    Fronts, ParkingPlaceFrontTest,
    ::testing::Values(FrontCase{"Centre", {1, 1, 1}, 0, {0, 0, 0}, true},
                      FrontCase{"ExactlyOnTheSideEdge", {1, 1, 1}, 0, {1.5f, 0, 0}, true},
                      FrontCase{"JustPastTheSideEdge", {1, 1, 1}, 0, {1.51f, 0, 0}, false},
                      FrontCase{"ExactlyOnANearCorner", {1, 1, 1}, 0, {-1.5f, 0, -1}, true},
                      FrontCase{"JustPastTheFarEdge", {1, 1, 1}, 0, {0, 0, 1.01f}, false},
                      FrontCase{"HeightIsIgnored", {1, 1, 1}, 0, {0, 3, 0}, true},
                      FrontCase{"ScaledTwiceAlongXWithinTheDoubledWidth", {2, 1, 1}, 0, {2.9f, 0, 0}, true},
                      FrontCase{"ScaledTwiceAlongXPastTheDoubledWidth", {2, 1, 1}, 0, {3.1f, 0, 0}, false},
                      FrontCase{"TurnedZoneMeasuresAlongItsOwnAxes", {1, 1, 1}, 90, {0.9f, 0, 1.4f}, true},
                      FrontCase{"SameOffsetInAnUnturnedZone", {1, 1, 1}, 0, {0.9f, 0, 1.4f}, false}),
    [](const auto& info) { return std::string(info.param.Label); });

// Direction --------------------------------------------------------------------------------

struct DirectionCase {
    const char* Label;
    float BayYaw;
    float BusYaw;
    bool Correct;
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.Label;
}

class ParkingPlaceDirectionTest : public ParkingPlaceTest,
                                  public ::testing::WithParamInterface<DirectionCase> {};

// The front point is put at the zone's centre whatever the heading, so only the direction decides
// between READY and VISITED.
TEST_P(ParkingPlaceDirectionTest, BusMustPointTheBaysWayWithinTheDefaultTolerance) {
    const DirectionCase& c = GetParam();
    MakeBay("", c.BayYaw);
    auto& bus = Build(BusDescription());
    Place(bus, ZoneCentre(), c.BusYaw);

    Enter(bus);
    Step();

    EXPECT_TRUE(place->FrontIsCorrect());
    EXPECT_EQ(place->DirectionIsCorrect(), c.Correct);
    EXPECT_EQ(place->CanBeParked(), c.Correct);
    EXPECT_EQ(Emission(), c.Correct ? READY : VISITED);
}

// The check compares a dot product of the two headings, which is the cosine of the angle between
// them: about 0.707 at 45 degrees passes and about 0.695 at 46 fails. The last row turns bay and
// bus alike, showing that the angle is relative and not a world heading.
INSTANTIATE_TEST_SUITE_P(Headings, ParkingPlaceDirectionTest,
                         ::testing::Values(DirectionCase{"Straight", 0, 0, true},
                                           DirectionCase{"FortyFiveDegreesOff", 0, 45, true},
                                           DirectionCase{"FortySixDegreesOff", 0, -46, false},
                                           DirectionCase{"TurnedNinetyDegrees", 0, 90, false},
                                           DirectionCase{"Reversed", 0, 180, false},
                                           DirectionCase{"TurnedBayAndBusAlike", 90, 90, true}),
                         [](const auto& info) { return std::string(info.param.Label); });

class ParkingPlaceMinDotTest : public ParkingPlaceTest, public ::testing::WithParamInterface<bool> {};

// Pins the comparison as strictly greater than the minimum, to the last bit of a float.
TEST_P(ParkingPlaceMinDotTest, DotEqualToTheMinimumFailsAndOneStepBelowItPasses) {
    const bool justBelow = GetParam();
    // The bus is built before the bay because the bay's minimum is derived from the bus's measured
    // heading.
    auto& bus = Build(BusDescription());
    bus.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f});
    auto& heading = world.CreateGameObject("BayHeading"); // the bay's own rotation (yaw 0)
    // Measured from real transforms at the same 30 degree yaw that Place uses later, so the place
    // meets the same rounding; a typed cosine could differ in the last bit.
    float dot = glm::dot(Get<VehicleParkingHolder>(bus).Forward(), heading.GetTransform().Forward());
    // The dot is about 0.866, so the next float towards zero is the largest one below it.
    float minDot = justBelow ? std::nextafter(dot, 0.0f) : dot;
    // Widening to double is exact and the JSON dump reads back to the same double, so the
    // threshold reaches the field unrounded; std::to_string would cut it to six decimals.
    MakeBay("\"_directionMinDot\":" + nlohmann::json(static_cast<double>(minDot)).dump());
    Place(bus, ZoneCentre(), 30.0f);

    Enter(bus);
    Step();

    EXPECT_EQ(place->DirectionIsCorrect(), justBelow) << "dot " << dot << ", min " << minDot;
}

INSTANTIATE_TEST_SUITE_P(Edge, ParkingPlaceMinDotTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "JustBelow" : "Equal"; });

// Exit and lifetime --------------------------------------------------------------------------

TEST_F(ParkingPlaceTest, ExitOfTheTrackedBusShowsTheDefaultColourAndKeepsTheFlags) {
    MakeBay();
    auto& bus = Build(BusDescription());
    Place(bus, ZoneCentre());
    Enter(bus);
    Step();
    ASSERT_EQ(Emission(), READY);

    Exit(bus);
    EXPECT_EQ(place->ParkingHolder(), nullptr);
    EXPECT_EQ(Emission(), DEFAULT);

    // In this pose both checks would fail, so flags that stay true below have not been recomputed.
    Place(bus, ZoneCentre() + glm::vec3(0, 0, -30), 180.0f); // long gone
    Step(3);
    EXPECT_TRUE(place->FrontIsCorrect()) << "flags are only recomputed while a bus is inside";
    EXPECT_TRUE(place->DirectionIsCorrect());
    EXPECT_EQ(Emission(), DEFAULT);

    Enter(bus);
    Step();
    // Coming back in restarts the checks, and the stale flags give way to the bus's present pose.
    EXPECT_EQ(Emission(), VISITED);
    EXPECT_FALSE(place->CanBeParked());
}

// The place does not count colliders: two entries are ended by one exit, and the second exit finds
// nothing tracked and changes nothing.
TEST_F(ParkingPlaceTest, FirstExitOfAnyColliderOfTheTrackedBodyEndsTheTracking) {
    MakeBay();
    auto& bus = Build(BusDescription());
    Place(bus, ZoneCentre());
    Enter(bus, "Nose");
    Enter(bus, "Tail");

    Exit(bus, "Tail"); // the nose is still inside

    EXPECT_EQ(place->ParkingHolder(), nullptr);
    EXPECT_EQ(Emission(), DEFAULT);
    Exit(bus, "Nose");
    EXPECT_EQ(Emission(), DEFAULT);
}

TEST_F(ParkingPlaceTest, OthersComingAndGoingLeaveTheTrackedBusTracked) {
    MakeBay();
    auto& bus = Build(BusDescription());
    Place(bus, ZoneCentre());
    auto& second = Build(BusDescription({.Name = "Second"}));
    auto& car = Build(BusDescription({.Name = "Car", .Tag = "Untagged"}));
    Enter(bus);

    // The place already holds a bus, so the second one neither replaces it nor ends its tracking
    // when it leaves.
    Enter(second);
    Exit(second);
    Exit(car);
    Step();

    EXPECT_EQ(place->ParkingHolder(), &Get<VehicleParkingHolder>(bus));
    EXPECT_EQ(Emission(), READY);
}

TEST_F(ParkingPlaceTest, DestroyedTrackedBusLeavesThePlaceEmpty) {
    MakeBay();
    auto& gone = Build(BusDescription({.Name = "Gone"}));
    Place(gone, ZoneCentre());
    Enter(gone);
    // No exit is sent for the destroyed bus, so the place has to cope with its holder vanishing.
    Engine::Destroy(gone);
    Step(2);
    EXPECT_EQ(place->ParkingHolder(), nullptr);
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Errors());

    // A new bus is accepted only if the place really counts as empty again.
    auto& bus = Build(BusDescription());
    Place(bus, ZoneCentre(), 90.0f);
    Enter(bus);
    Step();
    EXPECT_EQ(place->ParkingHolder(), &Get<VehicleParkingHolder>(bus));
    EXPECT_EQ(Emission(), VISITED);
}

TEST_F(ParkingPlaceTest, WithoutAFrontCentreEntriesCountButNothingIsChecked) {
    // Overrides the authored "FrontZone", as the parser keeps the last value of a repeated key.
    MakeBay("\"_frontCenter\":null");
    auto& bus = Build(BusDescription());
    // With a front centre this pose would turn the marking READY, so VISITED below shows that the
    // checks are skipped.
    Place(bus, ZoneCentre());

    Enter(bus);
    Step(2);

    EXPECT_EQ(place->ParkingHolder(), &Get<VehicleParkingHolder>(bus));
    EXPECT_EQ(Emission(), VISITED);
    EXPECT_FALSE(place->FrontIsCorrect());
    EXPECT_FALSE(place->DirectionIsCorrect());
}

// Through the physics ------------------------------------------------------------------------

TEST_F(ParkingPlaceTest, BusDrivesInParksAndBacksOutThroughRealContacts) {
    StartPhysics();
    MakeBay();
    auto& bus = Build(BusDescription());
    auto& body = Get<Engine::Rigidbody>(bus);
    Step();
    EXPECT_EQ(Emission(), AUTHORED);

    body.SetVelocity({0.0f, 0.0f, 5.0f});
    RunFor(2.0); // nose at z 10..15: in the bay (14..26), the front point far from its zone
    EXPECT_EQ(place->ParkingHolder(), &Get<VehicleParkingHolder>(bus));
    EXPECT_EQ(Emission(), VISITED);
    EXPECT_FALSE(place->FrontIsCorrect());
    EXPECT_TRUE(place->DirectionIsCorrect());

    RunFor(2.0); // front point near z 25, in the zone (24..26)
    body.SetVelocity({0.0f, 0.0f, 0.0f});
    Step();
    EXPECT_EQ(Emission(), READY);
    EXPECT_TRUE(place->CanBeParked());

    body.SetVelocity({0.0f, 0.0f, -5.0f});
    RunFor(1.5); // origin near z 12.5: the tail has left the bay, the nose is still inside
    // These limits make sure the exit came from the tail: below 14 the tail, which ends at the
    // origin, is out of the bay, and above 9 the nose, which reaches 5 m ahead, is still in it.
    ASSERT_LT(bus.GetTransform().Position().z, 14.0f);
    ASSERT_GT(bus.GetTransform().Position().z, 9.0f);
    EXPECT_EQ(place->ParkingHolder(), nullptr) << "the first collider out ends the tracking";
    EXPECT_EQ(Emission(), DEFAULT);
    EXPECT_TRUE(place->DirectionIsCorrect()) << "flags keep their last values";

    // The origin ends near z 2.5 and the nose near 7.5, well short of the bay's edge at 14.
    RunFor(2.0); // the nose leaves too: nothing more happens
    EXPECT_EQ(Emission(), DEFAULT);
    EXPECT_EQ(place->ParkingHolder(), nullptr);
}

} // namespace
} // namespace GameplayTest
