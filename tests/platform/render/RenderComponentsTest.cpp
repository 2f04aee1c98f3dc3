/*
 * Builds game objects from JSON descriptions and checks what ShapeRenderer and Light read from
 * their fields, what they default to, and how bad fields are reported. Build turns the text into
 * an object in the fixture's world, and the tests then look up the component on it or catch the
 * AssetError. Parameterised suites cover the visuals and the malformed fields, and a typed suite
 * applies one enabled-flag test to both component types.
 */
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/ShapeRenderer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

/// Holds a reference to "the renderer on that object", as a bay's marking does.
class RendererHolder final : public Engine::Behaviour {
    BUSBAY_COMPONENT(RendererHolder)
public:
    Engine::Ref<Engine::Renderer> Marking;
    // The authored value is the name of an object, which Read resolves to a renderer on it. The
    // field is declared as the base Renderer, so a ShapeRenderer fits.
    void LoadFields(const Engine::JsonFields& fields) override { fields.Read("marking", Marking); }
};

// Makes the type name "RendererHolder" usable in the JSON below.
REGISTER_COMPONENT(RendererHolder)

class RenderComponentsTest : public Testing::WorldFixture {
protected:
    // Parses the text, wraps it as a template and instantiates it in the fixture's world. An
    // AssetError from a bad field passes straight through to the test, which the error tests
    // depend on.
    Engine::GameObject& Build(const std::string& description) {
        Engine::ObjectTemplate tmpl("templates/Test", "Test.json", nlohmann::json::parse(description));
        return Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
    }
};

TEST_F(RenderComponentsTest, ShapeRendererReadsItsAuthoredFields) {
    auto& bay =
        Build(R"({"name": "Bay", "components": [{"type": "RendererHolder", "fields": {"marking": "Marking"}}],
        "children": [{"name": "Marking", "components": [{"type": "ShapeRenderer", "enabled": false, "fields": {
            "shape": "polygon", "points": [[0, 0], [2, 0], [2, 4]], "color": [0.5, 0.5, 0.5],
            "material": {"_Emission": [1, 1, 1, 1]}, "layer": 2, "order": -1, "lineWidth": 0.2}}]}]})");
    auto* holder = bay.GetComponent<RendererHolder>();
    // Marking only promises a Renderer. The cast gives null if the reference was not resolved to a
    // shape, and the assert then stops the test before the pointer is used.
    auto* shape = dynamic_cast<Engine::ShapeRenderer*>(holder->Marking.Get());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Kind(), Engine::ShapeKind::Polygon);
    EXPECT_EQ(shape->Points().size(), 3u);
    // The points keep their authored order, so index 2 is the last one, [2, 4].
    EXPECT_EQ(shape->Points()[2], glm::vec2(2.0f, 4.0f));
    EXPECT_FLOAT_EQ(shape->LineWidth(), 0.2f);
    EXPECT_EQ(shape->Layer(), 2);
    EXPECT_EQ(shape->Order(), -1);
    EXPECT_FALSE(shape->Enabled());
    // The plain "color" field ends up in the material as "_Color", with the missing alpha set to
    // 1. It stays there even though the emission hides it.
    EXPECT_EQ(shape->GetMaterial().GetColor("_Color"), (Engine::Color{0.5f, 0.5f, 0.5f, 1.0f}));
    // The emission, when the material has one, is what the shape shows.
    EXPECT_EQ(shape->FillColor(), Engine::Color::White());
    // FillColor has to follow a material changed after loading, not a colour worked out once at
    // load.
    shape->GetMaterial().SetColor("_Emission", {0.0f, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(shape->FillColor(), (Engine::Color{0.0f, 1.0f, 0.0f, 1.0f}));
}

TEST_F(RenderComponentsTest, UnauthoredShapeIsAWhiteUnitBox) {
    // The description has no "fields" at all, so what follows are the component's defaults.
    auto& object = Build(R"({"name": "Box", "components": [{"type": "ShapeRenderer"}]})");
    auto* shape = object.GetComponent<Engine::ShapeRenderer>();
    EXPECT_EQ(shape->Kind(), Engine::ShapeKind::Box);
    EXPECT_EQ(shape->Visual(), Engine::ShapeVisual::Plain);
    EXPECT_EQ(shape->Size(), glm::vec2(1.0f, 1.0f));
    EXPECT_EQ(shape->FillColor(), Engine::Color::White());
    EXPECT_TRUE(shape->Enabled());
}

// One visual to read: the component's fields as JSON and the enum value they must give.
struct VisualCase {
    const char* Fields;
    Engine::ShapeVisual Visual;
};

// RenderComponentsTest is already a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShapeVisualTest : public RenderComponentsTest, public ::testing::WithParamInterface<VisualCase> {};

TEST_P(ShapeVisualTest, ReadsTheVisualOnTheShapeItIsDrawnFrom) {
    auto& object = Build(std::string(R"({"name": "X", "components": [{"type": "ShapeRenderer", "fields": )") +
                         GetParam().Fields + "}]}");
    EXPECT_EQ(object.GetComponent<Engine::ShapeRenderer>()->Visual(), GetParam().Visual);
}

// Entries that name no shape rely on the default box, as "ground" and "bus" do. A cone needs a
// circle, so it names one.
INSTANTIATE_TEST_SUITE_P(
    Visuals, ShapeVisualTest,
    ::testing::Values(VisualCase{R"({"visual": "plain", "shape": "line", "points": [[0, 0], [1, 0]]})",
                                 Engine::ShapeVisual::Plain},
                      VisualCase{R"({"visual": "ground"})", Engine::ShapeVisual::Ground},
                      VisualCase{R"({"visual": "bay"})", Engine::ShapeVisual::Bay},
                      VisualCase{R"({"visual": "wall"})", Engine::ShapeVisual::Wall},
                      VisualCase{R"({"visual": "car", "shape": "box"})", Engine::ShapeVisual::Car},
                      VisualCase{R"({"visual": "cone", "shape": "circle"})", Engine::ShapeVisual::Cone},
                      VisualCase{R"({"visual": "gateBar"})", Engine::ShapeVisual::GateBar},
                      VisualCase{R"({"visual": "bus"})", Engine::ShapeVisual::Bus},
                      VisualCase{R"({"visual": "guide", "shape": "arrow"})", Engine::ShapeVisual::Guide},
                      VisualCase{R"({"visual": "pillar"})", Engine::ShapeVisual::Pillar}));

TEST_F(RenderComponentsTest, AVisualOnTheWrongShapeNamesTheShapeItNeeds) {
    try {
        // No shape is authored, so the cone meets the default box and is refused.
        Build(R"({"name": "X", "components": [{"type": "ShapeRenderer", "fields": {"visual": "cone"}}]})");
        FAIL() << "a cone drawn from a box was accepted";
    } catch (const Engine::AssetError& e) {
        // The error says what to write, naming both the shape and the visual that asks for it, so
        // this text changes along with the message.
        EXPECT_EQ(e.Expected, R"("shape": "circle" for the visual "cone")");
    }
}

TEST_F(RenderComponentsTest, LightReadsItsAuthoredFields) {
    auto& car = Build(R"({"name": "Car", "components": [{"type": "Light", "enabled": false, "fields": {
        "color": [1, 0.5, 0], "range": 3.5, "intensity": 0.8}}]})");
    auto* light = car.GetComponent<Engine::Light>();
    EXPECT_FALSE(light->Enabled());
    EXPECT_EQ(light->GetColor(), (Engine::Color{1.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(light->Range(), 3.5f);
    EXPECT_FLOAT_EQ(light->Intensity(), 0.8f);
}

// A malformed component as whole JSON, and the pointer to the bad field counted from that
// component's "fields".
struct BadCase {
    const char* Component;
    const char* Pointer;
};

class RenderBadFieldsTest : public RenderComponentsTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(RenderBadFieldsTest, MalformedFieldIsNamed) {
    try {
        Build(std::string(R"({"name": "X", "components": [)") + GetParam().Component + "]}");
        FAIL() << "no error for " << GetParam().Component;
    } catch (const Engine::AssetError& e) {
        // Each case is the only component of its object, hence index 0: "/size" becomes
        // /object/components/0/fields/size. The message is printed on a mismatch.
        EXPECT_EQ(e.Pointer, std::string("/object/components/0/fields") + GetParam().Pointer) << e.what();
    }
}

// A polygon with two points and a line with none are both reported at /points. When shape and
// visual disagree, as with a car on a circle, the visual is the field named, not the shape.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderBadFieldsTest,
    ::testing::Values(
        BadCase{R"({"type": "ShapeRenderer", "fields": {"shape": "star"}})", "/shape"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"shape": "polygon", "points": [[0, 0], [1, 0]]}})",
                "/points"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"shape": "line"}})", "/points"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"size": [-1, 1]}})", "/size"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"visual": "truck"}})", "/visual"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"visual": "cone"}})", "/visual"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"shape": "circle", "visual": "car"}})", "/visual"},
        BadCase{R"({"type": "ShapeRenderer", "fields": {"material": {"_Emission": "green"}}})",
                "/material/_Emission"},
        BadCase{R"({"type": "Light", "fields": {"range": -2}})", "/range"}));

/// The same enabled-flag contract for every plain drawing component.
template <class T>
class EnabledFlagTest : public RenderComponentsTest {};

using DrawingComponents = ::testing::Types<Engine::ShapeRenderer, Engine::Light>;
// The test below runs once for each type in DrawingComponents; a component with the same contract
// is covered by adding it to that list.
TYPED_TEST_SUITE(EnabledFlagTest, DrawingComponents);

TYPED_TEST(EnabledFlagTest, OwnFlagAndObjectActivityAreIndependent) {
    // The fixture's base depends on the type parameter, so its members are found only through
    // this->, and AddComponent needs the template keyword.
    auto& object = this->world.CreateGameObject("Lamp");
    auto& component = object.template AddComponent<TypeParam>();

    // IsActiveAndEnabled needs both the component's flag and the object's activity. Each is
    // switched off in turn here, and the other must keep its value.
    component.SetEnabled(false);
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_FALSE(component.IsActiveAndEnabled());

    component.SetEnabled(true);
    object.SetActive(false);
    EXPECT_TRUE(component.Enabled());
    EXPECT_FALSE(component.IsActiveAndEnabled());

    // Switched off while its object is inactive, it stays off when the object comes back.
    component.SetEnabled(false);
    // Reactivating the object must not restore the component's flag: the last SetEnabled(false)
    // still holds.
    object.SetActive(true);
    EXPECT_FALSE(component.Enabled());
    EXPECT_FALSE(component.IsActiveAndEnabled());
    component.SetEnabled(true);
    EXPECT_TRUE(component.IsActiveAndEnabled());
}

} // namespace
