/*
 * Times one frame of a menu interface whose content stays the same, and counts its heap
 * allocations. BuildMenu fills a world with widgets through Widget, which offsets each one from
 * its parent's corner, and UiMenuFrame then drives a UiSystem over that world. Each frame handles
 * input, builds the draw list and ends the input frame, in that order. Several frames run before
 * the timed loop, and the shared allocation counter is switched on only around the interface's own
 * two calls.
 */
#include "AllocationCounter.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/Screen.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/LayoutGroup.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/UiTheme.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using Engine::GameObject;
using Engine::ThemeColor;

// Both anchors and the pivot sit at (0, 0), so the position is an offset from that corner of the
// parent and, as the anchors coincide, the size delta is the widget's whole size.
GameObject& Widget(Engine::World& world, const std::string& name, GameObject& parent, glm::vec2 position,
                   glm::vec2 size) {
    GameObject& o = world.CreateGameObject(name, &parent.GetTransform());
    auto& rect = o.AddComponent<Engine::RectTransform>();
    rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rect.SetPivot({0.0f, 0.0f});
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return o;
}

/// A menu screen of about a hundred widgets: a title, a grid of 20 level cards (a rounded card
/// with a shadow, a name, a time and three star icons), two sliders and a row of buttons.
void BuildMenu(Engine::World& world) {
    GameObject& canvas = world.CreateGameObject("UI");
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::Canvas>();
    Widget(world, "Background", canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f})
        .AddComponent<Engine::Image>()
        .SetThemeColor(ThemeColor(std::string("background")));
    auto& title =
        Widget(world, "Title", canvas, {80.0f, 40.0f}, {800.0f, 100.0f}).AddComponent<Engine::Text>();
    title.SetText("Choose a level");
    title.SetFontSize(72.0f);
    GameObject& grid = Widget(world, "Levels", canvas, {80.0f, 180.0f}, {1400.0f, 700.0f});
    auto& layout = grid.AddComponent<Engine::GridLayoutGroup>();
    layout.SetCellSize({260.0f, 160.0f});
    layout.SetSpacing(24.0f);
    for (int i = 0; i < 20; ++i) {
        // Cards get no position of their own because the grid's layout group places them. Five 260
        // cells with four 24 gaps take 1396 of the grid's 1400 width, so a row has room for five.
        GameObject& card = Widget(world, "Item" + std::to_string(i), grid, {}, {260.0f, 160.0f});
        auto& image = card.AddComponent<Engine::Image>();
        image.SetThemeColor(ThemeColor(std::string("panel")));
        image.SetRadius(18.0f);
        image.SetShadow(ThemeColor(std::string("shadow")), 12.0f, {0.0f, 4.0f});
        card.AddComponent<Engine::Button>();
        auto& name =
            Widget(world, "Name", card, {16.0f, 12.0f}, {228.0f, 40.0f}).AddComponent<Engine::Text>();
        name.SetText("Level " + std::to_string(i + 1));
        auto& time =
            Widget(world, "Time", card, {16.0f, 110.0f}, {228.0f, 36.0f}).AddComponent<Engine::Text>();
        time.SetText("01:15");
        for (int s = 0; s < 3; ++s) {
            // Stars step by 52, their width of 48 plus a gap of 4, so they start at 16, 68 and 120
            // inside the card.
            auto& star =
                Widget(world, "Star" + std::to_string(s), card, {16.0f + 52.0f * s, 56.0f}, {48.0f, 48.0f})
                    .AddComponent<Engine::Image>();
            star.SetIcon(0xe838);
            star.SetThemeColor(ThemeColor(std::string("accent")));
        }
    }
    for (int i = 0; i < 2; ++i) {
        Widget(world, "Slider" + std::to_string(i), canvas, {1520.0f, 200.0f + 100.0f * i}, {360.0f, 60.0f})
            .AddComponent<Engine::Slider>()
            .SetValue(0.5f);
    }
    for (int i = 0; i < 4; ++i) {
        // Buttons start at 80, 380, 680 and 980, which leaves 20 between their widths of 280.
        GameObject& b =
            Widget(world, "Btn" + std::to_string(i), canvas, {80.0f + 300.0f * i, 940.0f}, {280.0f, 100.0f});
        auto& image = b.AddComponent<Engine::Image>();
        image.SetThemeColor(ThemeColor(std::string(i == 0 ? "accent" : "panelRaised")));
        image.SetRadius(28.0f);
        b.AddComponent<Engine::Button>();
        // The label is as large as its button, so centring the text in the label centres it on the
        // button.
        auto& label = Widget(world, "Label", b, {0.0f, 0.0f}, {280.0f, 100.0f}).AddComponent<Engine::Text>();
        label.SetText(i == 0 ? "Play" : "Back");
        label.SetAlign(Engine::TextAlign::Centre);
    }
}

// One steady menu frame of the interface on the main thread: layout, event handling (the
// mouse over a card) and building the draw list handed to the device, at 1920 × 1080. Reports
// the time per frame, the widgets, the triangles and, as `allocs/frame`, heap allocations.
void UiMenuFrame(benchmark::State& state) {
    Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    Engine::VirtualClock clock;
    Engine::World world(clock);
    Engine::Screen::SetSize(1920, 1080);
    Engine::InputState input;
    Engine::Input::SetState(&input);
    {
        Engine::UiSystem ui(world);
        ui.SetTheme(&assets.Get<Engine::UiTheme>("ui/theme"));
        BuildMenu(world);
        // Relative to the grid's corner at (80, 180) the mouse is at (220, 120), which is inside a
        // 260 by 160 cell placed at that corner.
        input.SetMousePosition({300.0f, 300.0f});
        // These frames do the first-time work, such as the first layout and the growth of buffers,
        // before the counter is zeroed, so the loop measures a settled screen.
        for (int i = 0; i < 3; ++i) {
            ui.ProcessInput();
            ui.BuildDrawList();
            input.BeginFrame();
        }
        Bench::g_allocations = 0;
        for (auto _ : state) {
            // Counting stops before the input state moves to its next frame, so that call adds to
            // the measured time but not to the allocations.
            Bench::g_countAllocations = true;
            ui.ProcessInput();
            const Engine::DrawList& list = ui.BuildDrawList();
            Bench::g_countAllocations = false;
            benchmark::DoNotOptimize(list.Vertices().data());
            input.BeginFrame();
        }
        // The raw total is passed here because kAvgIterations makes the library divide it by the
        // number of iterations.
        state.counters["allocs/frame"] =
            benchmark::Counter(static_cast<double>(Bench::g_allocations), benchmark::Counter::kAvgIterations);
        state.counters["widgets"] = static_cast<double>(ui.Nodes().size());
        state.counters["triangles"] = static_cast<double>(ui.LastDrawList().TriangleCount());
    }
}
BENCHMARK(UiMenuFrame)->Unit(benchmark::kMicrosecond);

} // namespace
