/*
 * Builds a parking lot from a seed and writes it as the JSON of a level scene, a proof layout or a
 * catalogue entry. `MakeLayout` draws the kind of lot, lets `Straight`, `Turn` or `Reverse` place
 * everything in whole centimetres, and may then mirror the result. The writers read the finished
 * `DailyLayout`; scene and proof share `LayoutObject`, whose `proof` flag leaves out detectors,
 * alarm, arrow and cameras. The choices come from one `LotRandom` passed along by reference, so
 * adding, removing or moving a draw changes the lots that seeds give.
 */
#include "daily/DailyLayout.hpp"

#include "daily/LotRandom.hpp"

#include <algorithm>
#include <cmath>

namespace Daily {
namespace {

using nlohmann::json;

/// Centimetres as the metres an asset file holds.
double M(int centimetres) {
    // The divisor is a double, so 1950 gives 19.5 and not 19.
    return centimetres / 100.0;
}

/// Rounds centimetres down to a whole metre.
int FloorToMetre(int centimetres) {
    // Integer division cuts towards zero, so a negative value with a remainder needs one metre
    // less: a spawn at 800 less 1350 is -550, which gives -5, then -6, and returns -600.
    int metres = centimetres / 100;
    if (centimetres % 100 != 0 && centimetres < 0) {
        --metres;
    }
    return metres * 100;
}

const double GRASS[] = {0.30, 0.42, 0.26, 1};
const double ASPHALT[] = {0.23, 0.24, 0.26, 1};
const double WALL[] = {0.55, 0.55, 0.58, 1};
const double CONE[] = {1.0, 0.45, 0.05, 1};
const double PARKED_BUS[] = {0.78, 0.8, 0.82, 1};
const double GATE_BAR[] = {0.9, 0.15, 0.15, 1};
const double GUIDE[] = {0.2, 0.8, 1.0, 0.9};
// The generators draw colours from 0 to this count less one, so a changed count changes the lots
// of existing seeds as well as the table.
constexpr int CAR_COLOUR_COUNT = 8;
const double CAR_COLOURS[CAR_COLOUR_COUNT][4] = {
    {0.7, 0.1, 0.12, 1}, {0.15, 0.35, 0.7, 1}, {0.85, 0.85, 0.88, 1}, {0.1, 0.55, 0.3, 1},
    {0.5, 0.2, 0.6, 1},  {0.9, 0.5, 0.1, 1},   {0.1, 0.6, 0.6, 1},    {0.3, 0.3, 0.32, 1}};

// Takes a reference to exactly four numbers, so a colour of another length does not compile.
json Colour(const double (&c)[4]) {
    return json::array({c[0], c[1], c[2], c[3]});
}

/// `relative` below the layout at `layoutPath` (empty: the layout is the root).
std::string At(const std::string& layoutPath, const std::string& relative) {
    return layoutPath.empty() ? relative : layoutPath + "/" + relative;
}

// Writes just the keys that carry something: a missing position, a yaw of whole turns and empty
// lists leave no key behind. Other yaws are brought into 1 to 359, so -90 becomes 270 and 450
// becomes 90.
json Obj(const std::string& name, std::optional<json> position = std::nullopt, int yaw = 0,
         json components = json::array(), json children = json::array()) {
    json o = {{"name", name}};
    json transform = json::object();
    if (position) {
        transform["position"] = *position;
    }
    if (yaw % 360 != 0) {
        transform["rotation"] = json::array({0, (yaw % 360 + 360) % 360, 0});
    }
    if (!transform.empty()) {
        o["transform"] = transform;
    }
    if (!components.empty()) {
        o["components"] = components;
    }
    if (!children.empty()) {
        o["children"] = children;
    }
    return o;
}

// Has no way to write keys beside `fields`; components that start with `enabled` false are
// therefore spelled out by hand where they are needed.
json Comp(const std::string& type, json fields = json::object()) {
    json c = {{"type", type}};
    if (!fields.empty()) {
        c["fields"] = fields;
    }
    return c;
}

// The layers used here go from 0 for the ground and 1 for the bay marking, through 2 for walls,
// pillars and vehicles and 3 for cones and the gate post, to 4 for the gate arm and the arrow. A
// null `visual` leaves its key out.
json Shape(const std::string& kind, json size, json colour, int layer, const char* visual = nullptr) {
    json fields = {{"shape", kind}, {"size", size}, {"color", colour}, {"layer", layer}};
    if (visual) {
        fields["visual"] = visual;
    }
    return Comp("ShapeRenderer", fields);
}

// Takes centimetres and puts the piece at height 0. Pieces that sit higher, such as the lights and
// the gate arm, write their position arrays directly in metres.
json Pos(int x, int z) {
    return json::array({M(x), 0, M(z)});
}

/// A solid piece: its collider, a detector that counts the bus hitting it (not in the proof:
/// it counts hits itself) and its picture.
json Solid(const std::string& name, int x, int z, int yaw, json collider, json picture, bool proof) {
    json components = json::array({collider});
    if (!proof) {
        components.push_back(Comp("CollisionDetector"));
    }
    components.push_back(picture);
    return Obj(name, Pos(x, z), yaw, components);
}

// Width runs along x and depth along z. The collider and the picture get the same size, so what is
// seen is what is hit.
json Wall(const std::string& name, int x, int z, int width, int depth, bool proof) {
    json size = json::array({M(width), M(depth)});
    return Solid(name, x, z, 0, Comp("BoxCollider", {{"Size", size}}),
                 Shape("box", size, Colour(WALL), 2, "wall"), proof);
}

json Thing(const LotThing& t, const std::string& layoutPath, bool alarm, bool proof) {
    // Each case returns by itself; the empty object after the switch serves a kind that has no
    // case.
    switch (t.What) {
    case LotThing::Kind::Car: {
        json size = json::array({1.9, 4.6});
        json car =
            Solid(t.Name, t.X, t.Z, t.Yaw, Comp("BoxCollider", {{"Size", size}}),
                  Shape("box", size, Colour(CAR_COLOURS[t.Colour % CAR_COLOUR_COUNT]), 2, "car"), proof);
        // The proof is left out because `Solid` gives its pieces no `CollisionDetector` there, and
        // the listener below refers to the one on the car.
        if (alarm && !proof) {
            // The alarm goes off when the bus hits the car: a siren and two blinking lights.
            const std::string path = At(layoutPath, t.Name);
            car["components"].push_back(Comp(
                "AudioSource",
                {{"clip", "sounds/alarm"}, {"loop", true}, {"volume", 0.8}, {"outputGroup", "Effects"}}));
            // The detector and the audio source sit on the car itself, so both fields hold the
            // car's own path. The two light paths must match the names of the children added
            // below.
            car["components"].push_back(
                Comp("CarAlarmListener", {{"_lightsDelay", 0.5},
                                          {"_detectorToListen", path},
                                          {"_audioSource", path},
                                          {"_lights", {path + "/LightLeft", path + "/LightRight"}}}));
            json light = {{"color", {1, 0.6, 0.1, 1}}, {"range", 3}};
            // The positions are relative to the car: 2.2 m ahead of its centre and 0.7 m to either
            // side, inside its half length of 2.3 m and half width of 0.95 m. The right light
            // starts disabled and the left one does not, so they begin in opposite states.
            car["children"] =
                json::array({Obj("LightLeft", json::array({-0.7, 0.5, 2.2}), 0,
                                 json::array({{{"type", "Light"}, {"fields", light}}})),
                             Obj("LightRight", json::array({0.7, 0.5, 2.2}), 0,
                                 json::array({{{"type", "Light"}, {"enabled", false}, {"fields", light}}}))});
        }
        return car;
    }
    case LotThing::Kind::ParkedBus: {
        json size = json::array({2.55, 12.0});
        return Solid(t.Name, t.X, t.Z, t.Yaw, Comp("BoxCollider", {{"Size", size}}),
                     Shape("box", size, Colour(PARKED_BUS), 2, "bus"), proof);
    }
    case LotThing::Kind::Pillar: {
        json size = json::array({0.8, 0.8});
        return Solid(t.Name, t.X, t.Z, t.Yaw, Comp("BoxCollider", {{"Size", size}}),
                     Shape("box", size, Colour(WALL), 2, "wall"), proof);
    }
    case LotThing::Kind::Cone:
        return Solid(t.Name, t.X, t.Z, t.Yaw, Comp("CircleCollider", {{"Radius", 0.3}}),
                     Shape("circle", json::array({0.6, 0.6}), Colour(CONE), 3, "cone"), proof);
    }
    return json::object();
}

/// A regular bay, as the shipped levels' (20 m deep, 4.6 m wide): a front zone at its far end
/// narrower than half a bus on either side, deep enough for the longest bus's tail to be inside
/// the back line, and a heading within about 11 degrees.
json Bay(const DailyLayout& layout, const std::string& layoutPath) {
    constexpr double WIDTH = 4.6;
    constexpr double DEPTH = 20.0;
    // These are paths, so they must follow the names `Bay`, `FrontZone` and `Marking` given to the
    // objects below.
    json place = {{"_frontBounds", {1.8, 1.7}},
                  {"_frontCenter", At(layoutPath, "Bay/FrontZone")},
                  {"_mesh", At(layoutPath, "Bay/Marking")},
                  {"_directionMinDot", 0.98}};
    // The marking is 4.2 by 19.6 m, which leaves 0.2 m to the trigger's edge on each side.
    json marking = {{"shape", "box"},    {"size", {WIDTH - 0.4, DEPTH - 0.4}},
                    {"layer", 1},        {"material", {{"_Emission", {1, 1, 1, 1}}}},
                    {"lineWidth", 0.15}, {"visual", "bay"}};
    // The front zone is a child of the bay and so turns with it; 8.85 m ahead of the centre lies
    // within the half depth of 10 m.
    return Obj("Bay", Pos(layout.BayX, layout.BayZ), layout.BayYaw,
               json::array({Comp("ParkingPlace", place),
                            Comp("BoxCollider", {{"IsTrigger", true}, {"Size", {WIDTH, DEPTH}}})}),
               json::array({Obj("FrontZone", json::array({0, 0, 8.85})),
                            Obj("Marking", json::array({0, 0.01, 0}), 0,
                                json::array({Comp("ShapeRenderer", marking)}))}));
}

// `progress` goes from 0 for closed to 1 for open, and the two resting states hold one end of it.
// Opening and Closing each have two ways out: one without a condition to the state they lead to,
// and one on `IsOpen` that turns the gate round before it gets there.
json GateAnimator() {
    json states = json::array({{{"name", "Closed"}, {"length", 1}, {"loop", true}, {"progress", {0, 0}}},
                               {{"name", "Opening"}, {"length", 1.2}, {"progress", {0, 1}}},
                               {{"name", "Open"}, {"length", 1}, {"loop", true}, {"progress", {1, 1}}},
                               {{"name", "Closing"}, {"length", 1.2}, {"progress", {1, 0}}}});
    json transitions =
        json::array({{{"from", "Closed"}, {"to", "Opening"}, {"when", "IsOpen"}, {"equals", true}},
                     {{"from", "Opening"}, {"to", "Open"}},
                     {{"from", "Opening"}, {"to", "Closing"}, {"when", "IsOpen"}, {"equals", false}},
                     {{"from", "Open"}, {"to", "Closing"}, {"when", "IsOpen"}, {"equals", false}},
                     {{"from", "Closing"}, {"to", "Closed"}},
                     {{"from", "Closing"}, {"to", "Opening"}, {"when", "IsOpen"}, {"equals", true}}});
    return {{"type", "Animator"},
            {"fields", {{"defaultState", "Closed"}, {"states", states}, {"transitions", transitions}}}};
}

// The caller passes the layout's `Mirrored` flag as `postEast`: a mirrored lot gets its post on
// the other side, although mirroring changes nothing but the sign of the gate's X. For a width of
// 2400 the post stands at 1190 or -1190.
json Gate(const LotGate& gate, bool postEast, bool proof) {
    // The post stands at the wall the arm hinges on; the arm lifts out of the bus's way.
    const int postX = (postEast ? 1 : -1) * (gate.Width / 2 - 10);
    // At 1190 the 0.5 m post spans 1165 to 1215, so it reaches into the wall, whose face is at
    // 1200, and leaves no gap beside it.
    json postComponents = json::array({Comp("BoxCollider", {{"Size", {0.5, 0.5}}})});
    if (!proof) {
        postComponents.push_back(Comp("CollisionDetector"));
    }
    postComponents.push_back(Shape("box", json::array({0.5, 0.5}), Colour(WALL), 3));
    // A gate 2400 wide gets a trigger 23.5 m wide and 6 m deep. The arm is given a picture but no
    // collider, unlike the post.
    return Obj("Gate", Pos(gate.X, gate.Z), 0,
               json::array({Comp("BoxCollider", {{"IsTrigger", true}, {"Size", {M(gate.Width - 50), 6}}}),
                            GateAnimator(), Comp("Gate")}),
               json::array({Obj("Post", Pos(postX, 0), 0, postComponents),
                            Obj("Arm", json::array({0, 0.9, 0}), 0,
                                json::array({Shape("box", json::array({M(gate.Width - 100), 0.25}),
                                                   Colour(GATE_BAR), 4, "gateBar")}))}));
}

/// The height from which the default 50-degree field of view sees `metres` from edge to edge,
/// to the centimetre (tan 25 degrees written out: no library maths in a lot).
double HeightToSee(double metres) {
    constexpr double TWICE_TAN_25_DEGREES = 0.9326153163099972;
    // Rounding happens in centimetres, so the asset gets a short number: 10 m divides to 10.7225
    // and is returned as 10.72.
    return std::nearbyint(metres / TWICE_TAN_25_DEGREES * 100.0) / 100.0;
}

/// The cameras besides the follow rig: high above the lot, from a corner, and the HUD's top view.
json LevelCameras(const std::string& layoutPath, double cx, double cz, double width, double depth,
                  json corner) {
    // A 16:9 picture shows 16 m across for 9 m of height, so a width counts for 9/16 of itself
    // here. In a `Turn` lot, 44 by 59 m as passed in, the depth decides: 59 + 6 = 65 gives 69.7.
    // For the top view the width decides instead: 44 / 0.714 is 61.62, and with the 4 m added it
    // gives 70.37.
    const double overhead = HeightToSee(std::max(depth, width * 9.0 / 16.0) + 6.0);
    // The top view's picture is 240 x 336 pixels: it sees 0.714 times as wide as high.
    const double top = HeightToSee(std::max(depth, width / 0.714) + 4.0);
    const std::string cameras = At(layoutPath, "Cameras");
    // The target is a child of the corner camera, so its position is the lot's centre less the
    // corner's own. Together they put it at (cx, 0, cz), which holds as long as the corner object
    // has no rotation.
    const double cornerX = corner[0].get<double>();
    const double cornerY = corner[1].get<double>();
    const double cornerZ = corner[2].get<double>();
    // The controller's list starts with the scene's root object "Camera", followed by the two
    // views below the layout. The top view is not in that list, as it draws into a texture of its
    // own.
    return Obj("Cameras", std::nullopt, 0,
               json::array({Comp("CameraController",
                                 {{"_cameras", {"Camera", cameras + "/Overhead", cameras + "/Corner"}}})}),
               json::array(
                   {Obj("Overhead", json::array({cx, overhead, cz}), 0,
                        json::array({{{"type", "FixedCameraView"},
                                      {"enabled", false},
                                      {"fields", {{"_camera", "Camera"}}}}})),
                    Obj("Corner", corner, 0,
                        json::array(
                            {{{"type", "FixedCameraView"},
                              {"enabled", false},
                              {"fields", {{"_camera", "Camera"}, {"_target", cameras + "/Corner/Target"}}}}}),
                        json::array({Obj("Target", json::array({cx - cornerX, -cornerY, cz - cornerZ}))})),
                    Obj("TopView", json::array({cx, top, cz}), 0,
                        json::array({{{"type", "Camera"},
                                      {"enabled", false},
                                      {"fields",
                                       {{"background", Colour(GRASS)},
                                        {"targetTexture", "textures/TopView"},
                                        {"renderEvery", 2}}}},
                                     Comp("FixedCameraView")}))}));
}

/// The layout's object, named "Daily": ground, spawn, bay, gate, what stands in the lot, the
/// four walls, and for the game the arrow and the cameras.
json LayoutObject(const DailyLayout& layout, const std::string& layoutPath, const std::string* levelAsset,
                  bool proof) {
    // The doubled centre keeps the arithmetic in integers until the last step: -1300 and 3000 add
    // up to 1700, and 1700 / 200.0 is 8.5 m. The generators set bounds in whole metres, so the
    // halving for the walls below loses nothing.
    const int cx2 = layout.X0 + layout.X1;
    const int cz2 = layout.Z0 + layout.Z1;
    const int w = layout.X1 - layout.X0;
    const int d = layout.Z1 - layout.Z0;
    const double cx = cx2 / 200.0;
    const double cz = cz2 / 200.0;
    json children = json::array();
    children.push_back(
        Obj("Ground", json::array({cx, 0, cz}), 0,
            json::array({Shape("box", json::array({M(w), M(d)}), Colour(ASPHALT), 0, "ground")})));
    // An empty object that marks a place; `LevelObject` refers to it by path.
    children.push_back(Obj("Spawn", Pos(layout.SpawnX, layout.SpawnZ)));
    children.push_back(Bay(layout, layoutPath));
    if (layout.Gate) {
        children.push_back(Gate(*layout.Gate, layout.Mirrored, proof));
    }
    for (size_t i = 0; i < layout.Things.size(); ++i) {
        const LotThing& thing = layout.Things[i];
        // In a lot of cars, the one beside the bay may have an alarm (the seed's choice).
        const bool alarm = thing.Name == "AlarmCar";
        children.push_back(Thing(thing, layoutPath, alarm, proof));
    }
    // Each wall is 50 thick and centred 25 outside its bound, so its inner face lies on the bound:
    // for X0 = -1200 the west wall spans -1250 to -1200. West and east are 100 longer than the lot
    // is deep, which closes the four corners.
    children.push_back(Wall("WallWest", layout.X0 - 25, cz2 / 2, 50, d + 100, proof));
    children.push_back(Wall("WallEast", layout.X1 + 25, cz2 / 2, 50, d + 100, proof));
    children.push_back(Wall("WallNorth", cx2 / 2, layout.Z1 + 25, w, 50, proof));
    children.push_back(Wall("WallSouth", cx2 / 2, layout.Z0 - 25, w, 50, proof));
    json components = json::array();
    // `levelAsset` is dereferenced in this branch alone, so it may be null for the proof but not
    // for the game.
    if (!proof) {
        children.push_back(Obj(
            "Arrow", Pos(layout.ArrowX, layout.ArrowZ), 0,
            json::array({Comp("DirectionHelper", {{"_distanceFromTargetToHide", layout.ArrowHide}})}),
            json::array(
                {Obj("Mesh", json::array({0, 0.2, 0}), 0,
                     json::array({Shape("arrow", json::array({1.2, 2.0}), Colour(GUIDE), 4, "guide")}))})));
        // The extra metre of width and depth takes in the two 0.5 m walls on either axis. The
        // corner camera stands 6 m outside the lot to the west and south, 22 m up.
        children.push_back(LevelCameras(layoutPath, cx, cz, M(w) + 1.0, M(d) + 1.0,
                                        json::array({M(layout.X0) - 6.0, 22, M(layout.Z0) - 6.0})));
        components.push_back(
            Comp("LevelObject", {{"_levelData", *levelAsset}, {"_spawnPosition", At(layoutPath, "Spawn")}}));
    }
    return Obj("Daily", std::nullopt, 0, components, children);
}

// This and the next three helpers fill `LotThing` by position, so they depend on the order of its
// fields. Buses, pillars and cones pass colour 0, which their pictures do not use.
LotThing Car(const std::string& name, int x, int z, int yaw, int colour) {
    return {LotThing::Kind::Car, name, x, z, yaw, colour};
}
LotThing Bus(const std::string& name, int x, int z, int yaw = 0) {
    return {LotThing::Kind::ParkedBus, name, x, z, yaw, 0};
}
LotThing Pillar(const std::string& name, int x, int z) {
    return {LotThing::Kind::Pillar, name, x, z, 0, 0};
}
LotThing Cone(const std::string& name, int x, int z) {
    return {LotThing::Kind::Cone, name, x, z, 0, 0};
}

/// Cars beside a bay heading along z at `bayX`: on either side up to three, in slots 6 m apart
/// along the bay, each a little off its slot. One of the nearest may have an alarm.
void CarsBesideBay(DailyLayout& lot, LotRandom& dice, int bayX, int bayZ, int sideOffset) {
    // Drawn before any car is placed. The alarm goes to a car in slot 0, so it is lost when
    // neither side gets one there.
    bool alarm = dice.Chance(35);
    for (int side : {-1, 1}) {
        for (int slot : {-1, 0, 1}) {
            if (!dice.Chance(45)) {
                continue;
            }
            std::string name = std::string(side < 0 ? "CarWest" : "CarEast") + std::to_string(slot + 1);
            if (alarm && slot == 0) {
                // `LayoutObject` recognises the alarm car by this name. Clearing the flag gives
                // the name out once, which keeps the paths built from it unambiguous.
                name = "AlarmCar";
                alarm = false;
            }
            // The nudge is at most 40 either way, so neighbours in slots 600 apart stay at least
            // 520 apart between centres, 60 more than a car's length of 460.
            lot.Things.push_back(Car(name, bayX + side * sideOffset,
                                     bayZ + slot * 600 + dice.Between(-4, 4) * 10, dice.Chance(50) ? 0 : 180,
                                     dice.Between(0, CAR_COLOUR_COUNT - 1)));
        }
    }
}

void Straight(DailyLayout& lot, LotRandom& dice, bool depot) {
    lot.X0 = -1200;
    lot.X1 = 1200;
    lot.Z0 = -400;
    lot.SpawnX = 0;
    lot.SpawnZ = 800;
    lot.BayX = dice.Between(-3, 3) * 100;
    lot.BayZ = dice.Between(40, 50) * 100;
    lot.BayYaw = 0;
    // The bay ends 1000 past its centre, which leaves 400 up to the north wall: a bay at 4500 ends
    // at 5500 and Z1 is 5900.
    lot.Z1 = lot.BayZ + 1400;
    if (depot) {
        for (int side : {-1, 1}) {
            if (dice.Chance(80)) {
                // Half a parked bus is 127.5 wide, so at 360 its side is 232.5 from the bay's
                // centre line, just outside the bay's half width of 230.
                lot.Things.push_back(Bus(side < 0 ? "BusWest" : "BusEast", lot.BayX + side * 360, lot.BayZ));
            }
            const int far = lot.BayX + side * 840;
            // 130 is half a bus's width, rounded up. With the bay at 300 the east place is 1140,
            // and 1270 would pass the wall at 1200, so there is no bus. The width test stands
            // first, so in that case no chance is drawn either.
            if (std::abs(far) + 130 <= lot.X1 && dice.Chance(60)) {
                lot.Things.push_back(Bus(side < 0 ? "BusFarWest" : "BusFarEast", far, lot.BayZ));
            }
            if (dice.Chance(50)) {
                lot.Things.push_back(
                    Pillar(side < 0 ? "PillarWest" : "PillarEast", side * 600, lot.BayZ - 1400));
            }
        }
    } else {
        // 385 less a car's half width of 95 is 290, which leaves 60 beside the bay.
        CarsBesideBay(lot, dice, lot.BayX, lot.BayZ, 385);
        if (dice.Chance(50)) {
            const int x = dice.Between(5, 9) * 100;
            const int z = dice.Between(16, 24) * 100;
            lot.Things.push_back(Cone("ConeWest", -x, z));
            lot.Things.push_back(Cone("ConeEast", x, z));
        }
    }
    if (dice.Chance(40)) {
        // The gate spans the whole lot, between spawn and bay. Its trigger reaches 300 either way,
        // so at the furthest it ends at 2900, short of the nearest bay mouth at 3000.
        lot.Gate = LotGate{0, dice.Between(20, 26) * 100, lot.X1 - lot.X0};
    }
    lot.ArrowX = 0;
    // Halfway between spawn and bay, cut to a whole metre by the integer division: 800 + 4500 is
    // 5300, which gives 26 and then 2600.
    lot.ArrowZ = (lot.SpawnZ + lot.BayZ) / 200 * 100;
    lot.ArrowHide = 10;
}

void Turn(DailyLayout& lot, LotRandom& dice, bool depot) {
    lot.X0 = -1300;
    lot.X1 = 3000;
    lot.Z0 = -400;
    lot.Z1 = 5200;
    // The bus comes up 15 m short of the bay's mouth: room for every bus to swing in at once.
    lot.SpawnX = -600;
    lot.SpawnZ = 800;
    // The bay lies along x, so its mouth is at 1900 - 1000 = 900, which is 1500 from the spawn's x
    // of -600.
    lot.BayX = 1900;
    lot.BayZ = dice.Between(30, 38) * 100;
    lot.BayYaw = 90;
    if (depot) {
        for (int side : {-1, 1}) {
            if (dice.Chance(80)) {
                lot.Things.push_back(
                    Bus(side < 0 ? "BusSouth" : "BusNorth", lot.BayX, lot.BayZ + side * 390, 90));
            }
        }
        if (dice.Chance(50)) {
            lot.Things.push_back(Pillar("PillarNorth", 700, 4700));
        }
        if (dice.Chance(50)) {
            lot.Things.push_back(Pillar("PillarSouth", 700, 2000));
        }
        for (int i = 0; i < 4; ++i) {
            if (dice.Chance(70)) {
                // Places 330 apart leave 75 between buses 255 wide. The index stays in the name
                // when a place is empty, so names do not depend on how many buses were drawn.
                lot.Things.push_back(Bus("Fleet" + std::to_string(i), 1500 + i * 330, 400));
            }
        }
    } else {
        // Unlike in `CarsBesideBay`, the alarm goes to the first car that is really placed, south
        // before north, and is lost just when both sides stay empty.
        bool alarm = dice.Chance(35);
        for (int side : {-1, 1}) {
            if (!dice.Chance(75)) {
                continue;
            }
            std::string name = side < 0 ? "CarSouth" : "CarNorth";
            if (alarm) {
                name = "AlarmCar";
                alarm = false;
            }
            lot.Things.push_back(Car(name, lot.BayX + dice.Between(-6, 5) * 100, lot.BayZ + side * 390,
                                     dice.Chance(50) ? 90 : 270, dice.Between(0, CAR_COLOUR_COUNT - 1)));
        }
        for (int i = 0; i < 6; ++i) {
            if (dice.Chance(60)) {
                // Cars 190 wide stand 260 apart, with 70 between them, and face alternate ways.
                lot.Things.push_back(Car("Row" + std::to_string(i), 1300 + i * 260, 600, i % 2 == 0 ? 0 : 180,
                                         dice.Between(0, CAR_COLOUR_COUNT - 1)));
            }
        }
    }
    lot.ArrowX = lot.SpawnX;
    lot.ArrowZ = 2200;
    lot.ArrowHide = 8;
}

void Reverse(DailyLayout& lot, LotRandom& dice, bool depot) {
    lot.X0 = -1000;
    lot.X1 = 1000;
    lot.Z0 = 1600;
    lot.Z1 = 7600;
    // The bus starts beyond the bay and faces away from it, along +z, so it has to back in. With a
    // yaw of 0 the bay's front zone lies at the end nearer the spawn.
    lot.SpawnX = 0;
    lot.SpawnZ = 6400;
    lot.BayX = dice.Between(-2, 2) * 100;
    // At the lowest, 2600, the bay reaches down to 1600, which is exactly Z0. A lower range would
    // push it through the south wall.
    lot.BayZ = dice.Between(26, 30) * 100;
    lot.BayYaw = 0;
    if (depot) {
        for (int side : {-1, 1}) {
            if (dice.Chance(80)) {
                lot.Things.push_back(Bus(side < 0 ? "BusWest" : "BusEast", lot.BayX + side * 360, lot.BayZ));
            }
            for (int z : {4400, 5800}) {
                if (dice.Chance(50)) {
                    // The z in metres goes into the name, as in "PillarWest44" and "PillarWest58",
                    // so the two on one side stay apart.
                    lot.Things.push_back(
                        Pillar(std::string(side < 0 ? "PillarWest" : "PillarEast") + std::to_string(z / 100),
                               side * 650, z));
                }
            }
        }
    } else {
        bool alarm = dice.Chance(35);
        for (int side : {-1, 1}) {
            if (!dice.Chance(75)) {
                continue;
            }
            std::string name = side < 0 ? "CarWest" : "CarEast";
            if (alarm) {
                name = "AlarmCar";
                alarm = false;
            }
            lot.Things.push_back(Car(name, lot.BayX + side * 385, lot.BayZ + dice.Between(-4, 4) * 100,
                                     dice.Chance(50) ? 0 : 180, dice.Between(0, CAR_COLOUR_COUNT - 1)));
        }
    }
    if (dice.Chance(50)) {
        lot.Gate = LotGate{0, dice.Between(46, 50) * 100, lot.X1 - lot.X0};
    }
    lot.ArrowX = 0;
    lot.ArrowZ = 5400;
    lot.ArrowHide = 10;
}

/// How far behind its spawn point the longest bus reaches, with a hand's width to spare.
constexpr int BUS_REACH_BEHIND = 1350;

} // namespace

DailyLayout MakeLayout(uint64_t seed, const std::string& look) {
    DailyLayout lot;
    lot.Seed = seed;
    lot.Look = look;
    LotRandom dice(seed);
    // Any look other than "depot" gets the version with cars.
    const bool depot = look == "depot";
    // Of the hundred values, 0 to 34 give `Straight`, 35 to 69 `Turn` and 70 to 99 `Reverse`.
    const int kind = dice.Between(0, 99);
    lot.Kind = kind < 35 ? LotKind::Straight : kind < 70 ? LotKind::Turn : LotKind::Reverse;
    switch (lot.Kind) {
    case LotKind::Straight:
        Straight(lot, dice, depot);
        break;
    case LotKind::Turn:
        Turn(lot, dice, depot);
        break;
    case LotKind::Reverse:
        Reverse(lot, dice, depot);
        break;
    }
    // The longest bus stands inside the lot at the start (every spawn heads along +z).
    lot.Z0 = std::min(lot.Z0, FloorToMetre(lot.SpawnZ - BUS_REACH_BEHIND));
    // Drawn after the lot is filled, so the generators need to know one orientation only.
    lot.Mirrored = dice.Chance(50);
    if (lot.Mirrored) {
        // The bounds trade places as well as signs, so that X0 stays the smaller: -1300 and 3000
        // become -3000 and 1300. The old X0 is kept because the next line overwrites it.
        const int x0 = lot.X0;
        lot.X0 = -lot.X1;
        lot.X1 = -x0;
        lot.SpawnX = -lot.SpawnX;
        lot.BayX = -lot.BayX;
        // A heading of 90 becomes 270, 180 stays as it is, and the modulo turns the 360 that comes
        // from 0 back into 0.
        lot.BayYaw = (360 - lot.BayYaw) % 360;
        lot.ArrowX = -lot.ArrowX;
        // Names are left alone, so in a mirrored lot "CarWest" stands on the bay's east side.
        for (LotThing& thing : lot.Things) {
            thing.X = -thing.X;
            thing.Yaw = (360 - thing.Yaw) % 360;
        }
        if (lot.Gate) {
            lot.Gate->X = -lot.Gate->X;
        }
    }
    return lot;
}

// The parts find each other by name: "LevelSound" and "Camera" must be the names of the other two
// root objects, and "Level/Daily" must be the path at which the layout's object ends up below the
// root.
nlohmann::json LevelScene(const DailyLayout& layout, const std::string& levelAsset) {
    json root = Obj(
        "Level", std::nullopt, 0,
        json::array({Comp("LevelRoot", {{"_soundManager", "LevelSound"}, {"_cameraController", "Camera"}}),
                     Comp("LevelInput"), Comp("RouteHint"), Comp("WorldLook", {{"_look", layout.Look}})}),
        json::array({LayoutObject(layout, "Level/Daily", &levelAsset, false)}));
    // The level blurs behind the pause and result screens.
    json camera = Obj("Camera", json::array({0, 30, 0}), 0,
                      json::array({Comp("VehicleCameraRig", {{"mode", "SmoothFollow"}}), Comp("Camera"),
                                   Comp("CameraImageRenderModifier",
                                        {{"_condition", {"GamePaused", "PlayerWon", "PlayerLost"}},
                                         {"_renderTexture", "textures/LevelImage"},
                                         {"_blurMaterial", "materials/Blur"},
                                         {"_blurIterations", 3}})}));
    json sound = Obj("LevelSound", std::nullopt, 0, json::array({Comp("LevelSoundManager")}));
    return {{"objects", json::array({root, camera, sound})}};
}

// The layout is its own root here, so the path is empty and references start at names such as
// "Bay/FrontZone".
nlohmann::json ProofLayout(const DailyLayout& layout) {
    return {{"object", LayoutObject(layout, "", nullptr, true)}};
}

// The save id and the scene name tell the days apart; `_name` is the same key in every entry.
nlohmann::json CatalogueEntry(const DailyLayout& layout, const std::string& levelId,
                              const std::string& sceneName, int parSeconds) {
    return {{"type", "LevelData"},
            {"fields",
             {{"_saveId", levelId},
              {"_sceneName", sceneName},
              {"_name", "level.daily.name"},
              {"_isReverseParking", layout.IsReverseParking()},
              {"_parTime", parSeconds}}}};
}

// Indents by one space. This JSON type keeps object keys sorted, so the text does not depend on
// the order in which fields were added.
std::string AssetText(const nlohmann::json& json) {
    return json.dump(1) + "\n";
}

} // namespace Daily
