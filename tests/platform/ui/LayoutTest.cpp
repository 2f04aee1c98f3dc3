/*
 * Checks where layout puts objects: anchors, pivots, stacking groups and grids, at several screen
 * sizes. Expected values are worked out in reference units and multiplied by the canvas scale
 * where screen pixels are compared. The last test compares the layout the running interface keeps
 * between frames with one made from nothing, after each of a series of changes.
 */
#include "platform/ui/LayoutGroup.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using Engine::DrawRect;

struct ScreenCase {
    const char* Name;
    int Width;
    int Height;
    /// Screen pixels per reference pixel.
    float Scale;
};

class LayoutTest : public Testing::UiFixture, public ::testing::WithParamInterface<ScreenCase> {};

// Allows 0.05 of difference per side, since the scale goes through logarithms and divisions in
// float.
void ExpectRect(const DrawRect& r, DrawRect expected) {
    EXPECT_NEAR(r.X, expected.X, 0.05f);
    EXPECT_NEAR(r.Y, expected.Y, 0.05f);
    EXPECT_NEAR(r.Width, expected.Width, 0.05f);
    EXPECT_NEAR(r.Height, expected.Height, 0.05f);
}

TEST_P(LayoutTest, AnchorsPivotsAndGroupsPlaceTheSameAtEveryScreenSize) {
    const ScreenCase& c = GetParam();
    Engine::Screen::SetSize(c.Width, c.Height);
    Engine::GameObject& canvas = MakeCanvas();
    // A button in the bottom-right corner, 40 reference pixels in from both edges.
    Engine::GameObject& corner = Make("Corner", canvas, {-40.0f, -40.0f}, {400.0f, 120.0f});
    auto* rect = corner.GetComponent<Engine::RectTransform>();
    // Both anchors sit on the canvas's bottom-right corner (y grows downwards), so the button
    // follows that corner at every size.
    rect->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    // Makes the position refer to the button's own bottom-right corner. Its left edge is then 40 +
    // 400 = 440 from the canvas's right edge and its top 40 + 120 = 160 from the bottom.
    rect->SetPivot({1.0f, 1.0f});
    // A panel stretched over the middle half, with a vertical group of two rows.
    Engine::GameObject& panel = Make("Panel", canvas, {0.0f, 0.0f}, {0.0f, 0.0f});
    // With the anchors apart and a size of zero, the anchors alone give the size: 960x540 at (480,
    // 270) on a 1920x1080 canvas.
    panel.GetComponent<Engine::RectTransform>()->SetAnchors({0.25f, 0.25f}, {0.75f, 0.75f});
    auto& group = panel.AddComponent<Engine::VerticalLayoutGroup>();
    group.SetPadding({16.0f, 24.0f, 16.0f, 24.0f});
    group.SetSpacing(8.0f);
    // Stretches the rows to the panel's width less the padding, 960 - 32 = 928 at 1920x1080; their
    // heights stay as given.
    group.SetExpand(true);
    // The odd position and the width of 10 must have no effect, because the group places the row.
    Engine::GameObject& first = Make("Row0", panel, {999.0f, 999.0f}, {10.0f, 100.0f});
    Engine::GameObject& second = Make("Row1", panel, {0.0f, 0.0f}, {10.0f, 60.0f});
    Frame();

    // Averaging the logarithms gives the geometric mean of the two ratios. For 1080x1920 they are
    // 0.5625 and 1.778, whose product is 1, so the scale stays 1.
    float scale = std::exp2(0.5f * std::log2(c.Width / 1920.0f) + 0.5f * std::log2(c.Height / 1080.0f));
    ASSERT_NEAR(scale, c.Scale, 1e-3f);
    // The canvas size in reference units: 1280x720 at 2/3 gives 1920x1080, while the portrait
    // screen gives 1080x1920.
    glm::vec2 ref{c.Width / scale, c.Height / scale};
    ExpectRect(rect->Rect(), {ref.x - 440.0f, ref.y - 160.0f, 400.0f, 120.0f});
    ExpectRect(rect->ScreenRect(),
               {(ref.x - 440.0f) * scale, (ref.y - 160.0f) * scale, 400.0f * scale, 120.0f * scale});
    DrawRect p = panel.GetComponent<Engine::RectTransform>()->Rect();
    ExpectRect(p, {ref.x * 0.25f, ref.y * 0.25f, ref.x * 0.5f, ref.y * 0.5f});
    ExpectRect(first.GetComponent<Engine::RectTransform>()->Rect(),
               {p.X + 16.0f, p.Y + 24.0f, p.Width - 32.0f, 100.0f});
    // The second row starts one row height and one spacing lower: 100 + 8 = 108.
    ExpectRect(second.GetComponent<Engine::RectTransform>()->Rect(),
               {p.X + 16.0f, p.Y + 24.0f + 108.0f, p.Width - 32.0f, 60.0f});
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(ScreenCase{"Hd720", 1280, 720, 2.0f / 3.0f},
                                           ScreenCase{"Hd1080", 1920, 1080, 1.0f},
                                           ScreenCase{"Qhd1440", 2560, 1440, 4.0f / 3.0f},
                                           ScreenCase{"Portrait", 1080, 1920, 1.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LayoutTest, AGridFillsRowsAndAFittingGroupGrowsWithItsContent) {
    Engine::Screen::SetSize(1920, 1080);
    Engine::GameObject& canvas = MakeCanvas();
    Engine::GameObject& grid = Make("Grid", canvas, {100.0f, 100.0f}, {500.0f, 10.0f});
    auto& layout = grid.AddComponent<Engine::GridLayoutGroup>();
    layout.SetCellSize({150.0f, 80.0f});
    layout.SetSpacing(10.0f);
    layout.SetFit(true);
    for (int i = 0; i < 5; ++i) {
        // The size of 1x1 is replaced by the cell size.
        Make("Item" + std::to_string(i), grid, {}, {1.0f, 1.0f});
    }
    Frame();
    // 500 wide holds three cells of 150 with 10 between: rows of three.
    ExpectRect(grid.Children()[4]->GetComponent<Engine::RectTransform>()->Rect(),
               {260.0f, 190.0f, 150.0f, 80.0f});
    // Five items make two rows, 80 + 10 + 80 = 170, and fitting replaces the grid's own height of
    // 10.
    EXPECT_NEAR(grid.GetComponent<Engine::RectTransform>()->Rect().Height, 170.0f, 0.05f);
}

} // namespace

// The layout is made again only when something it reads changed. After each change below (made
// between two frames, nothing else happening), the nodes the frame's input step laid out must be
// those a new UI system lays out from nothing.
TEST_F(LayoutTest, AKeptLayoutFollowsEveryChangeItReads) {
    Engine::Screen::SetSize(1280, 720);
    Engine::GameObject& canvas = MakeCanvas();
    Engine::GameObject& panel = Make("Panel", canvas, {100.0f, 100.0f}, {600.0f, 400.0f});
    auto& group = panel.AddComponent<Engine::CanvasGroup>();
    auto& rows = panel.AddComponent<Engine::VerticalLayoutGroup>();
    Engine::GameObject& first = Make("Row0", panel, {0.0f, 0.0f}, {200.0f, 50.0f});
    auto& picture = first.AddComponent<Engine::Image>();
    Engine::GameObject& second = Make("Row1", panel, {0.0f, 0.0f}, {200.0f, 80.0f});
    Engine::GameObject& corner = Make("Corner", canvas, {10.0f, 10.0f}, {50.0f, 50.0f});
    // A second canvas gives the sort order change something to be ordered against.
    Engine::GameObject& other = MakeCanvas("Other");
    Make("OtherChild", other, {5.0f, 5.0f}, {40.0f, 40.0f});
    auto* cornerRect = corner.GetComponent<Engine::RectTransform>();
    // The changes run in this order and add up, each starting from what the earlier ones left.
    // Destroying the first row comes last because earlier entries still use its picture.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"anchored position",
         [&] {
             cornerRect->SetAnchoredPosition({300.0f, 20.0f});
         }},
        {"size of a row in a group",
         [&] {
             second.GetComponent<Engine::RectTransform>()->SetSizeDelta({90.0f, 120.0f});
         }},
        {"anchors",
         [&] {
             cornerRect->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
         }},
        {"spacing", [&] { rows.SetSpacing(30.0f); }},
        {"padding",
         [&] {
             rows.SetPadding({8.0f, 12.0f, 8.0f, 12.0f});
         }},
        {"group alpha", [&] { group.SetAlpha(0.5f); }},
        {"group stops blocking", [&] { group.SetBlocksPointerInput(false); }},
        {"group blocks again", [&] { group.SetBlocksPointerInput(true); }},
        {"group modal", [&] { group.SetModal(true); }},
        {"picture not a target", [&] { picture.SetRaycastTarget(false); }},
        {"picture a target", [&] { picture.SetRaycastTarget(true); }},
        {"picture disabled", [&] { picture.SetEnabled(false); }},
        {"object deactivated", [&] { second.SetActive(false); }},
        {"object activated", [&] { second.SetActive(true); }},
        {"component added", [&] { corner.AddComponent<Engine::Image>(); }},
        {"object added",
         [&] {
             Make("Row2", panel, {0.0f, 0.0f}, {200.0f, 40.0f});
         }},
        {"sibling order", [&] { second.GetTransform().SetAsFirstSibling(); }},
        {"canvas sort order", [&] { canvas.GetComponent<Engine::Canvas>()->SetSortOrder(5); }},
        {"canvas reference",
         [&] {
             // On the 1280x720 screen this moves the scale from 2/3 to 1.
             canvas.GetComponent<Engine::Canvas>()->SetReferenceResolution({1280.0f, 720.0f});
         }},
        {"layout group disabled", [&] { rows.SetEnabled(false); }},
        {"screen size", [] { Engine::Screen::SetSize(1920, 1080); }},
        {"object destroyed", [&] { Engine::Destroy(first); }},
    };
    // Builds the layout that is then kept; without it the first change would simply be part of the
    // first layout.
    Frame();
    for (const auto& [name, change] : changes) {
        change();
        Frame();
        // A new system for each change has no earlier layout to reuse, so it shows what the
        // current world should give.
        Engine::UiSystem fresh{world};
        fresh.SetTheme(&Testing::GameTheme());
        fresh.Refresh();
        const auto& kept = ui.Nodes();
        const auto& made = fresh.Nodes();
        // Stops the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(kept.size(), made.size()) << name;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // Comparing by position also checks the order of the nodes, which sibling and sort
            // order changes affect.
            EXPECT_EQ(kept[i].Object, made[i].Object) << name << ", node " << i;
            // Compared exactly, without a tolerance: the same inputs must give the same values.
            EXPECT_EQ(kept[i].Screen, made[i].Screen) << name << ", " << kept[i].Object->Name();
            // Alpha, target and modal changes move no rectangle, so a stale value would show up
            // just in these fields.
            EXPECT_EQ(kept[i].Alpha, made[i].Alpha) << name << ", " << kept[i].Object->Name();
            EXPECT_EQ(kept[i].Target, made[i].Target) << name << ", " << kept[i].Object->Name();
            EXPECT_EQ(kept[i].Modal, made[i].Modal) << name << ", " << kept[i].Object->Name();
        }
    }
}
