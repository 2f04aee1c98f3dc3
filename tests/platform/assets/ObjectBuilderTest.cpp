/*
 * Checks how JSON scene and template files become live objects, with fields filled, references
 * resolved and dependencies injected before Awake runs. The tests write small files into a
 * temporary folder, read them through an asset database and build them into the fixture's world,
 * either by loading a scene or by instantiating a template. The component types defined here
 * record what they find in Awake or fail on purpose. Malformed templates share one parameterised
 * test that compares the reported file, JSON pointer and expectation.
 */
#include "platform/assets/ObjectBuilder.hpp"

#include "core/GameSettings.hpp"
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/SceneManager.hpp"

namespace {

/// A component with one field of each kind that scenes author.
class Authored final : public Engine::Behaviour {
    BUSBAY_COMPONENT(Authored)
public:
    int32_t Count = 0;
    float Speed = 0.0f;
    std::string Label;
    Engine::Ref<Engine::GameObject> Target;
    Engine::Ref<Authored> Peer;
    Settings::GameSettings* SettingsAsset = nullptr;
    // Copy of Injected taken in Awake. Injected alone would not show the order, since it would
    // also end up true if injection came after Awake.
    bool InjectedBeforeAwake = false;
    bool PeerResolvedBeforeAwake = false;
    bool Injected = false;

    // The keys read here are what the UnknownComponentField case expects in its list of known
    // fields, so a key added or renamed here changes that expected message too.
    void LoadFields(const Engine::JsonFields& f) override {
        f.Read("count", Count);
        f.Read("speed", Speed);
        f.Read("label", Label);
        f.Read("target", Target);
        f.Read("peer", Peer);
        f.Read("settings", SettingsAsset);
    }
    void Inject(const Engine::DiContainer&) override { Injected = true; }

protected:
    void Awake() override {
        InjectedBeforeAwake = Injected;
        // Looks at the peer's label and not just at the reference, so a peer that exists but has
        // not had its own fields loaded counts as unresolved. Without a peer the result is true
        // and says nothing.
        PeerResolvedBeforeAwake = !Peer || Peer->Label.size() > 0;
    }
};

/// A component with a required field.
class NeedsLabel final : public Engine::Behaviour {
    BUSBAY_COMPONENT(NeedsLabel)
public:
    std::string Label;
    void LoadFields(const Engine::JsonFields& f) override { f.Require("label", Label); }
};

/// A component whose Awake fails, as one missing a required neighbour does.
class FailsToWake final : public Engine::Behaviour {
    BUSBAY_COMPONENT(FailsToWake)

protected:
    void Awake() override { throw std::logic_error("needs a Rigidbody on the same object"); }
};

} // namespace

REGISTER_COMPONENT(Authored)
REGISTER_COMPONENT(FailsToWake)
REGISTER_COMPONENT(NeedsLabel)

namespace {

class ObjectBuilderTest : public Testing::WorldFixture {
protected:
    // The database member already exists when these files are written, so it has to read them on
    // request and not at construction.
    ObjectBuilderTest() {
        dir.Write("settings/game.json", R"({"type":"GameSettings","fields":{"_minGameLoadTime":0.5}})");
        dir.Write("scenes/build.json", R"({"scenes":["Lot"]})");
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });
    }

    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
    Engine::DiContainer container;
};

TEST_F(ObjectBuilderTest, SceneObjectsGetTheirFieldsReferencesAndInjectionBeforeAwake) {
    // Bay comes first but points at Bus and Bus/Body, which are listed after it, so its references
    // can be resolved only once those later objects exist. Scene paths start with the name of a
    // root object, while "settings/game" is an asset id, the file's path without .json.
    dir.Write("scenes/Lot.json", R"({"objects":[
      {"name":"Bay","tag":"Finish","transform":{"position":[1,0,2],"rotation":[0,90,0]},
       "components":[{"type":"Authored","fields":{"label":"bay","count":3,"speed":1.5,
                       "target":"Bus/Body","peer":"Bus","settings":"settings/game"}}]},
      {"name":"Bus","active":true,"components":[{"type":"Authored","fields":{"label":"bus"}}],
       "children":[{"name":"Body"}]}]})");
    // Scene index 0 below is looked up in this list, where scenes/build.json puts "Lot" first, so
    // the list and the builder are set before the load is asked for.
    world.Scenes().SetBuildList(assets.BuildList());
    world.Scenes().SetSceneBuilder(
        [this](Engine::World& w, Engine::Scene& s) { Engine::ObjectBuilder::BuildScene(w, s, assets); });
    world.Scenes().LoadScene(0);
    Step();

    Engine::Scene& scene = world.ActiveScene();
    ASSERT_EQ(scene.Name(), "Lot");
    auto* bay = scene.Find("Bay")->GetComponent<Authored>();
    ASSERT_NE(bay, nullptr);
    EXPECT_EQ(bay->GetGameObject().Tag(), "Finish");
    EXPECT_EQ(bay->Count, 3);
    EXPECT_FLOAT_EQ(bay->Speed, 1.5f);
    EXPECT_EQ(bay->Target.Get(), scene.Find("Bus/Body"));
    EXPECT_EQ(bay->Peer.Get(), scene.Find("Bus")->GetComponent<Authored>());
    ASSERT_NE(bay->SettingsAsset, nullptr);
    EXPECT_FLOAT_EQ(bay->SettingsAsset->MinGameLoadTime(), 0.5f);
    EXPECT_TRUE(bay->InjectedBeforeAwake);
    EXPECT_TRUE(bay->PeerResolvedBeforeAwake);
    // Rotation is authored in degrees: a turn of 90 about y gives a forward x of sin 90° = 1. Read
    // as radians it would be about 0.894.
    EXPECT_NEAR(bay->GetTransform().Forward().x, 1.0f, 1e-5f);
}

// A path inside a template starts below the instance's root: "Wheels/Front" leaves out "Bus". Two
// instances of one template are needed to show that each target lands in its own copy and not in
// the other one.
TEST_F(ObjectBuilderTest, TemplateInstancesAreIndependentCopiesWithPathsFromTheirRoot) {
    dir.Write("templates/Bus.json", R"({"object":{"name":"Bus",
      "components":[{"type":"Authored","fields":{"label":"bus","target":"Wheels/Front"}}],
      "children":[{"name":"Wheels","children":[{"name":"Front"}]}]}})");
    const auto& tmpl = assets.Template("templates/Bus");
    auto& a = Engine::ObjectBuilder::Instantiate(world, tmpl, &assets);
    auto& b = Engine::ObjectBuilder::Instantiate(world, tmpl, &assets);
    auto* ca = a.GetComponent<Authored>();
    auto* cb = b.GetComponent<Authored>();
    EXPECT_NE(ca, cb);
    EXPECT_EQ(&ca->Target->GetTransform(), a.GetTransform().Find("Wheels/Front"));
    EXPECT_EQ(&cb->Target->GetTransform(), b.GetTransform().Find("Wheels/Front"));
    EXPECT_TRUE(ca->InjectedBeforeAwake);
}

TEST_F(ObjectBuilderTest, AnInstanceThatFailsToWakeIsDestroyedAndTheFailureReachesTheCaller) {
    dir.Write("templates/Broken.json", R"({"object":{"name":"Broken",
      "components":[{"type":"Authored"}],"children":[{"name":"Part","components":[{"type":"FailsToWake"}]}]}})");
    // The throw comes from the child Part, not from the root or its Authored component, so the
    // cleanup has to remove the whole instance and not just the object that failed.
    EXPECT_THROW(Engine::ObjectBuilder::Instantiate(world, assets.Template("templates/Broken"), &assets),
                 std::logic_error);
    Step();
    EXPECT_TRUE(world.ActiveScene().Roots().empty());
}

TEST_F(ObjectBuilderTest, ASceneFileWithoutObjectsFailsToLoad) {
    dir.Write("scenes/Lot.json", "{}");
    world.Scenes().SetBuildList(assets.BuildList());
    world.Scenes().SetSceneBuilder(
        [this](Engine::World& w, Engine::Scene& s) { Engine::ObjectBuilder::BuildScene(w, s, assets); });
    world.Scenes().LoadScene(0);
    try {
        world.Scenes().CompletePending();
        FAIL() << "loaded a scene without objects";
    } catch (const Engine::AssetError& e) {
        // Compares the whole message, which pins its layout: file, colon, pointer, then "expected"
        // and the expectation. The parameterised test below looks at the parts separately.
        EXPECT_EQ(
            std::string(e.what()),
            R"(scenes/Lot.json:/objects: expected a field "objects" holding the scene's objects (an array))");
    }
}

// One malformed template with the error it must cause. Expected is matched as a substring, so a
// case may quote just the telling part of a message.
struct BadAsset {
    const char* Name;
    const char* Text;
    // Place of the error inside File as a JSON pointer; empty when the file as a whole is the
    // problem, as for a missing one.
    const char* Pointer;
    const char* Expected;
    const char* File = "templates/Bad.json";
};

class MalformedTemplateTest : public ObjectBuilderTest, public ::testing::WithParamInterface<BadAsset> {};

TEST_P(MalformedTemplateTest, FailsWithFilePointerAndWhatWasExpected) {
    const BadAsset& bad = GetParam();
    dir.Write("templates/Bad.json", bad.Text);
    try {
        const auto& tmpl = assets.Template("templates/Bad");
        Engine::ObjectBuilder::Instantiate(world, tmpl, &assets);
        FAIL() << "loaded a malformed template";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.File, bad.File);
        EXPECT_EQ(e.Pointer, bad.Pointer);
        EXPECT_NE(e.Expected.find(bad.Expected), std::string::npos) << e.what();
        Step();
        EXPECT_TRUE(world.ActiveScene().Roots().empty()) << "a failed instance leaves nothing behind";
    }
}

// Name becomes part of the test's name, so it must be unique here and keep to letters, digits and
// underscores. The input of NotJson breaks off after the key, which is why its pointer is /object
// and not empty. Array positions in pointers count from 0, and known keys are listed
// alphabetically. The grandchild case shows that unknown keys are caught two levels down, and the
// last case that a required field is reported even when the component entry has no "fields".
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedTemplateTest,
    ::testing::Values(
        BadAsset{"NotJson", "{\"object\": ", "/object", "valid JSON"},
        BadAsset{"NoObject", "{}", "/object", "a field \"object\""},
        BadAsset{"NoName", R"({"object":{}})", "/object/name", "a field \"name\""},
        BadAsset{"UnknownType", R"({"object":{"name":"A","components":[{"type":"Nope"}]}})",
                 "/object/components/0/type", "a registered component type"},
        BadAsset{"WrongFieldKind",
                 R"({"object":{"name":"A","components":[{"type":"Authored","fields":{"count":"three"}}]}})",
                 "/object/components/0/fields/count", "a whole number"},
        BadAsset{
            "DanglingPath",
            R"({"object":{"name":"A","components":[{"type":"Authored","fields":{"target":"Nowhere"}}]}})",
            "/object/components/0/fields/target", "nothing is at \"Nowhere\""},
        BadAsset{
            "MissingAsset",
            R"({"object":{"name":"A","components":[{"type":"Authored","fields":{"settings":"settings/none"}}]}})",
            "", "an existing, readable file", "settings/none.json"},
        BadAsset{"BadPosition", R"({"object":{"name":"A","transform":{"position":[1,2]}}})",
                 "/object/transform/position", "an array of 3 numbers"},
        BadAsset{"UnknownTemplateKey", R"({"object":{"name":"A"},"objects":[]})", "/objects",
                 R"(a field of a template file ("objects" is not one; known: object))"},
        BadAsset{
            "UnknownObjectKey", R"({"object":{"name":"A","children":[{"name":"B","colour":[1,0,0]}]}})",
            "/object/children/0/colour",
            R"(a field of an object description ("colour" is not one; known: active, children, components, name, tag, transform))"},
        BadAsset{"UnknownGrandchildKey",
                 R"({"object":{"name":"A","children":[{"name":"B","children":[{"name":"C","colour":1}]}]}})",
                 "/object/children/0/children/0/colour",
                 R"(a field of an object description ("colour" is not one)"},
        BadAsset{"UnknownComponentEntryKey",
                 R"({"object":{"name":"A","components":[{"type":"Authored","feilds":{}}]}})",
                 "/object/components/0/feilds",
                 R"(a field of a component entry ("feilds" is not one; known: enabled, fields, type))"},
        BadAsset{
            "UnknownComponentField",
            R"({"object":{"name":"A","components":[{"type":"Authored","fields":{"count":1,"lable":"x"}}]}})",
            "/object/components/0/fields/lable",
            R"(a field of Authored ("lable" is not one; known: count, label, peer, settings, speed, target))"},
        BadAsset{"UnknownTransformKey", R"({"object":{"name":"A","transform":{"postion":[1,2,3]}}})",
                 "/object/transform/postion",
                 R"(a field of Transform ("postion" is not one; known: position, rotation, scale))"},
        BadAsset{"RequiredFieldOfAComponentWithoutFields",
                 R"({"object":{"name":"A","components":[{"type":"NeedsLabel"}]}})",
                 "/object/components/0/fields/label", R"(a field "label")"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
