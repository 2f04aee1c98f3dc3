/*
 * Drives text, sliders, scroll views and images through whole interface frames on the headless
 * fixture. A test places objects on a canvas, feeds mouse, wheel or key input, runs a frame so
 * that the UI takes it in, and reads the widget back. The screen cover cases run one test body
 * over a table of rectangles. The theme test needs no world and reads its fields straight from
 * JSON.
 */
#include "platform/assets/Localization.hpp"
#include "platform/render/FontFace.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/LayoutGroup.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class WidgetsTest : public Testing::UiFixture {
protected:
    void SetUp() override {
        // At the canvas's reference size one unit is one pixel, so mouse positions can be worked
        // out from the positions and sizes given to Make.
        Engine::Screen::SetSize(1920, 1080);
        canvas = &MakeCanvas();
    }
    Engine::GameObject* canvas = nullptr;
};

TEST_F(WidgetsTest, AStaticFrameShapesNoTextAndALanguageChangeReshapes) {
    Engine::Localization english(BUSBAY_SOURCE_ASSETS, "en");
    Engine::Localization::SetCurrent(&english);
    auto& label = Make("Name", *canvas, {0.0f, 0.0f}, {600.0f, 80.0f}).AddComponent<Engine::Text>();
    label.SetKey(Engine::LocalizedString("level.s1-01.name"));
    // Three frames, so that a label shaped again in each one would count 3 instead of 1.
    Frame(3);
    EXPECT_EQ(label.GetText(), "First Stop");
    EXPECT_EQ(label.ShapeCount(), 1);
    EXPECT_GT(label.Shaped().Glyphs.size(), 5u);

    Engine::Localization german(BUSBAY_SOURCE_ASSETS, "de");
    Engine::Localization::SetCurrent(&german);
    // The key is not set again: the label has to notice the new language by itself in this frame.
    Frame();
    EXPECT_EQ(label.GetText(), "Erste Haltestelle");
    EXPECT_EQ(label.ShapeCount(), 2);
    // Both languages are locals of this test, so the global pointer is cleared before they go.
    Engine::Localization::SetCurrent(nullptr);
}

TEST_F(WidgetsTest, TextWrapsAtSpacesAndShrinksToFitItsBox) {
    auto& wrapped = Make("Wrapped", *canvas, {0.0f, 0.0f}, {300.0f, 400.0f}).AddComponent<Engine::Text>();
    wrapped.SetText("Park it before the clock runs out");
    wrapped.SetWrap(true);
    auto& shrunk = Make("Shrunk", *canvas, {0.0f, 500.0f}, {200.0f, 60.0f}).AddComponent<Engine::Text>();
    shrunk.SetText("Achievements unlocked");
    shrunk.SetFontSize(40.0f);
    shrunk.SetShrinkToFit(true);
    Frame();
    // Bounds instead of exact numbers, because glyph widths come from the theme's font.
    EXPECT_GE(wrapped.Shaped().Lines, 2);
    EXPECT_LE(wrapped.Shaped().Extent.x, 300.0f);
    EXPECT_LT(shrunk.Shaped().PixelSize, 40);
    EXPECT_LE(shrunk.Shaped().Extent.x, 200.5f);
}

TEST_F(WidgetsTest, ASliderFollowsDragWheelAndArrowKeys) {
    Engine::GameObject& o = Make("MusicSlider", *canvas, {100.0f, 100.0f}, {440.0f, 60.0f});
    auto& slider = o.AddComponent<Engine::Slider>();
    std::vector<float> changes;
    slider.ValueChanged.Add([&changes](float v) { changes.push_back(v); });
    Frame();
    // The track runs between the handle's half-widths (20 reference pixels) at each end.
    input.SetMousePosition({120.0f + 100.0f, 130.0f});
    // The slider spans x 100 to 540, so its track runs from 120 to 520. The pointer at 220 is 100
    // along those 400, which gives 0.25.
    input.MouseButtonDown(Engine::MouseButton::Left);
    Frame();
    EXPECT_NEAR(slider.Value(), 0.25f, 1e-3f);
    input.SetMousePosition({2000.0f, 500.0f});
    Frame();
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f) << "a drag goes on outside the slider, clamped";
    input.MouseButtonUp(Engine::MouseButton::Left);
    Frame();
    // The drag left the pointer at (2000, 500), so it goes back over the slider before the wheel
    // turns.
    input.SetMousePosition({300.0f, 130.0f});
    input.AddMouseWheel(-2.0f);
    Frame();
    EXPECT_NEAR(slider.Value(), 0.9f, 1e-4f);
    ui.Events().Select(&slider, true);
    input.KeyDown(Engine::Key::Left);
    Frame();
    EXPECT_NEAR(slider.Value(), 0.8f, 1e-4f);
    EXPECT_EQ(ui.Events().Selected(), &slider) << "left and right move the value, not the focus";
    // One change each for 0.25, 1.0, 0.9 and 0.8; letting go of the button reports none.
    EXPECT_EQ(changes.size(), 4u);
}

TEST_F(WidgetsTest, AScrollViewClampsTheWheelAndBringsTheFocusIntoView) {
    Engine::GameObject& view = Make("Levels", *canvas, {100.0f, 100.0f}, {600.0f, 400.0f});
    auto& scroll = view.AddComponent<Engine::ScrollView>();
    // The content starts with no height; the fitting layout group gives it one from its items.
    Engine::GameObject& content = Make("Content", view, {0.0f, 0.0f}, {600.0f, 0.0f});
    auto& list = content.AddComponent<Engine::VerticalLayoutGroup>();
    list.SetSpacing(20.0f);
    list.SetFit(true);
    list.SetExpand(true);
    std::vector<Engine::Button*> items;
    for (int i = 0; i < 10; ++i) {
        items.push_back(&MakeButton("Item" + std::to_string(i), content, {}, {600.0f, 100.0f}));
    }
    Frame();
    // 10 items of 100 with 9 gaps of 20: 1180 tall in a view of 400.
    EXPECT_FLOAT_EQ(scroll.MaxOffset().y, 780.0f);
    input.SetMousePosition({400.0f, 300.0f});
    // A turn this large runs past the end, so the offset has to stop at its maximum.
    input.AddMouseWheel(-100.0f);
    Frame(2);
    EXPECT_FLOAT_EQ(scroll.Offset().y, 780.0f);
    // Back at the top, the last item starts at y 100 + 9 × 120 = 1180, far below the view's lower
    // edge at 500.
    scroll.SetOffset({0.0f, 0.0f});
    Frame();
    // The last item is out of sight and can't be hit; selecting it scrolls it into view.
    EXPECT_EQ(ui.Events().HitTest(CentreOf(items[9]->GetGameObject())), nullptr);
    ui.Events().Select(items[9], true);
    Frame();
    Engine::DrawRect item = items[9]->GetGameObject().GetComponent<Engine::RectTransform>()->Rect();
    // The view covers y 100 to 500, so the two bounds together mean that the whole item shows.
    EXPECT_LE(item.Y + item.Height, 500.0f);
    EXPECT_GE(item.Y, 100.0f);
    EXPECT_EQ(ui.Events().HitTest(CentreOf(items[9]->GetGameObject())), &items[9]->GetGameObject());
}

TEST(UiThemeTest, AMissingFontFileStopsLoadingAndNamesTheFile) {
    Engine::UiTheme theme;
    nlohmann::json json = {{"fonts", {{"regular", "/nowhere/Inter-Regular.otf"}}}};
    // Caught by hand, since the test checks the error's pointer and message as well as its type.
    try {
        theme.LoadFields(Engine::JsonFields(json, "ui/theme.json", "/fields"));
        FAIL() << "no error";
    } catch (const Engine::AssetError& e) {
        EXPECT_EQ(e.Pointer, "/fields/fonts/regular");
        EXPECT_NE(std::string(e.what()).find("/nowhere/Inter-Regular.otf"), std::string::npos) << e.what();
    }
}

struct CoverCase {
    const char* Name;
    glm::vec2 Position, Size;
    float Radius;
    float Alpha;
    bool Covers;
};

class ScreenCoverTest : public Testing::UiFixture, public ::testing::WithParamInterface<CoverCase> {};

// Only a square, opaque, plain rectangle over the whole screen hides the world behind it (the
// window then need not look at the world at all).
TEST_P(ScreenCoverTest, OnlyAnOpaqueRectangleOverTheWholeScreenHidesTheWorld) {
    const CoverCase& c = GetParam();
    // The cases are in 1920 × 1080 reference units. This screen scales them by 2/3, so a rectangle
    // of the full reference size still covers it exactly.
    Engine::Screen::SetSize(1280, 720);
    auto& image = Make("Cover", MakeCanvas(), c.Position, c.Size).AddComponent<Engine::Image>();
    image.SetColor({0.1f, 0.1f, 0.2f, c.Alpha});
    image.SetRadius(c.Radius);
    Frame();
    ui.BuildDrawList();
    EXPECT_EQ(ui.CoversScreen(), c.Covers);
}

// The cases that must not cover each depart from the first in one respect: alpha 0.9, a corner
// radius of 20, or a smaller area.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenCoverTest,
    ::testing::Values(CoverCase{"WholeScreen", {0, 0}, {1920, 1080}, 0.0f, 1.0f, true},
                      CoverCase{"BeyondTheScreen", {-50, -50}, {2020, 1180}, 0.0f, 1.0f, true},
                      CoverCase{"FadingOut", {0, 0}, {1920, 1080}, 0.0f, 0.9f, false},
                      CoverCase{"RoundedCorners", {0, 0}, {1920, 1080}, 20.0f, 1.0f, false},
                      CoverCase{"APanel", {100, 100}, {800, 600}, 0.0f, 1.0f, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
