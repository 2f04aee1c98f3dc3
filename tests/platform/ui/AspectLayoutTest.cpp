#include "platform/ui/AspectLayout.hpp"
#include "platform/ui/LayoutGroup.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>

namespace {

using Engine::AspectLayout;

struct AspectCase {
    const char* Name;
    int Width;
    int Height;
    /// The variant that applies: -1 the object's own placement, 0 "portrait", 1 "tall".
    int Variant;
    glm::vec2 Size;
};

class AspectLayoutTest : public Testing::UiFixture, public ::testing::WithParamInterface<AspectCase> {};

// A panel 1600 wide in landscape, 1000 below 5:4 (square and portrait windows) and 900 below
// 0.7 (tall phones), in a group that stacks it with a sibling; the variants' order in the list
// does not matter, the lowest bound that applies wins.
TEST_P(AspectLayoutTest, TheNarrowestVariantThatAppliesPlacesTheObject) {
    const AspectCase& c = GetParam();
    Engine::GameObject& canvas = MakeCanvas();
    Engine::GameObject& column = Make("Column", canvas, {0.0f, 0.0f}, {1080.0f, 1080.0f});
    column.AddComponent<Engine::VerticalLayoutGroup>();
    Engine::GameObject& panel = Make("Panel", column, {0.0f, 0.0f}, {1600.0f, 300.0f});
    Engine::GameObject& below = Make("Below", column, {0.0f, 0.0f}, {100.0f, 50.0f});
    auto& variants = panel.AddComponent<AspectLayout>();
    variants.AddVariant({0.7f, {}, {}, {}, {}, glm::vec2(900.0f, 500.0f)});
    variants.AddVariant({1.25f, {}, {}, {}, {}, glm::vec2(1000.0f, 400.0f)});
    int expected = c.Variant < 0 ? -1 : 1 - c.Variant;

    // From landscape to this screen and back: every change is laid out in its own frame.
    for (glm::ivec2 screen :
         {glm::ivec2(1920, 1080), glm::ivec2(c.Width, c.Height), glm::ivec2(1920, 1080)}) {
        Engine::Screen::SetSize(screen.x, screen.y);
        Frame();
        bool here = screen == glm::ivec2(c.Width, c.Height);
        EXPECT_EQ(variants.Applied(), here ? expected : -1);
        glm::vec2 size = here ? c.Size : glm::vec2(1600.0f, 300.0f);
        const Engine::DrawRect& r = panel.GetComponent<Engine::RectTransform>()->Rect();
        EXPECT_FLOAT_EQ(r.Width, size.x);
        EXPECT_FLOAT_EQ(r.Height, size.y);
        // The group placed the sibling under the panel at its size for this screen.
        EXPECT_FLOAT_EQ(below.GetComponent<Engine::RectTransform>()->Rect().Y, size.y);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AspectLayoutTest,
    ::testing::Values(AspectCase{"Landscape", 1280, 720, -1, {1600.0f, 300.0f}},
                      AspectCase{"UltraWide", 2560, 1080, -1, {1600.0f, 300.0f}},
                      AspectCase{"FiveByFourIsStillItsOwn", 1250, 1000, -1, {1600.0f, 300.0f}},
                      AspectCase{"Square", 800, 800, 0, {1000.0f, 400.0f}},
                      AspectCase{"ExactlySevenTenthsIsPortrait", 700, 1000, 0, {1000.0f, 400.0f}},
                      AspectCase{"TallPortrait", 720, 1280, 1, {900.0f, 500.0f}},
                      AspectCase{"VeryTall", 400, 1600, 1, {900.0f, 500.0f}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A variant that sets only the size leaves the position to the code that moves it (a notice
// sliding in), and takes nothing of it when it lets go; the fields it set go back to the
// object's own.
TEST_F(AspectLayoutTest, AVariantOwnsOnlyTheFieldsItLists) {
    Engine::GameObject& canvas = MakeCanvas();
    Engine::GameObject& panel = Make("Panel", canvas, {10.0f, 20.0f}, {1600.0f, 300.0f});
    auto* rect = panel.GetComponent<Engine::RectTransform>();
    auto& variants = panel.AddComponent<AspectLayout>();
    AspectLayout::Variant portrait;
    portrait.BelowAspect = 1.0f;
    portrait.Size = glm::vec2(1000.0f, 300.0f);
    portrait.AnchorMin = glm::vec2(0.5f, 0.0f);
    portrait.AnchorMax = glm::vec2(0.5f, 0.0f);
    variants.AddVariant(portrait);
    Engine::Screen::SetSize(720, 1280);
    Frame();
    rect->SetAnchoredPosition({10.0f, 99.0f});
    Frame();
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(rect->Rect().Y, 99.0f);
    Engine::Screen::SetSize(1280, 720);
    Frame();
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(1600.0f, 300.0f));
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(10.0f, 99.0f));
}

// Past the shapes the layouts are made for, the canvas keeps its minimum size and grows along
// the long side, so a layout anchored to its edges is never cut.
TEST_F(AspectLayoutTest, TheCanvasNeverGetsSmallerThanItsMinimumSize) {
    Engine::GameObject& canvas = MakeCanvas();
    canvas.GetComponent<Engine::Canvas>()->SetMinSize({1080.0f, 1080.0f});
    struct Case {
        int Width;
        int Height;
        glm::vec2 Reference;
    };
    for (const Case& c : {Case{1920, 1080, {1920.0f, 1080.0f}}, Case{1280, 720, {1920.0f, 1080.0f}},
                          Case{720, 1280, {1080.0f, 1920.0f}}, Case{2560, 1080, {2560.0f, 1080.0f}},
                          Case{720, 1600, {1080.0f, 2400.0f}}}) {
        Engine::Screen::SetSize(c.Width, c.Height);
        Frame();
        const Engine::DrawRect& r = canvas.GetComponent<Engine::RectTransform>()->Rect();
        EXPECT_NEAR(r.Width, c.Reference.x, 0.5f) << c.Width << "x" << c.Height;
        EXPECT_NEAR(r.Height, c.Reference.y, 0.5f) << c.Width << "x" << c.Height;
    }
}

} // namespace
