#include "app/GameSession.hpp"
#include "core/GameManager.hpp"
#include "harness/RunProgram.hpp"
#include "harness/StillMenuAssets.hpp"
#include "harness/TempDir.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/Screen.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/vehicle/VehicleCameraRig.hpp"
#include "ui/UIManager.hpp"
#include "ui/base/UIScreen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Engine::DrawRect;

/// Half a pixel either way is rounding, not overlap.
constexpr float SLACK = 0.5f;
/// The smallest text a player can still read, pixels; the smallest window keeps every text at
/// least this big.
constexpr int MIN_TEXT_PIXELS = 8;

bool Inside(const DrawRect& inner, const DrawRect& outer) {
    return inner.X >= outer.X - SLACK && inner.Y >= outer.Y - SLACK &&
           inner.X + inner.Width <= outer.X + outer.Width + SLACK &&
           inner.Y + inner.Height <= outer.Y + outer.Height + SLACK;
}

bool Overlap(const DrawRect& a, const DrawRect& b) {
    return a.X + SLACK < b.X + b.Width && b.X + SLACK < a.X + a.Width && a.Y + SLACK < b.Y + b.Height &&
           b.Y + SLACK < a.Y + a.Height;
}

bool Below(const Engine::GameObject& object, const Engine::GameObject& root) {
    for (const Engine::GameObject* o = &object; o; o = o->Parent()) {
        if (o == &root) {
            return true;
        }
    }
    return false;
}

std::string Describe(const DrawRect& r) {
    std::ostringstream out;
    out << "[" << r.X << ", " << r.Y << " " << r.Width << "x" << r.Height << "]";
    return out.str();
}

/// What one screen shows, as the last layout placed it: what it paints (images, texts,
/// controls; not the backgrounds that fill the whole screen) and which of those are controls.
struct Box {
    const Engine::UiNode* Node;
    DrawRect Rect;
    bool Control;
};

/// The game started on the menu in the test's own process (the still lot: nothing moves
/// behind the menu), its screens shown one at a time at each window size.
class ScreenLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = std::make_unique<Testing::TempDir>();
        options.Assets = Testing::StillMenuAssets(*scratch);
        options.DataDir = scratch->Path() / "data";
        options.Headless = true;
        App::MakeDataDir(options.DataDir);
        clock = std::make_unique<Engine::VirtualClock>();
        session = std::make_unique<App::GameSession>(options, *clock);
        session->Start(std::nullopt);
        Steps(180);
    }
    static void TearDownTestSuite() {
        Engine::Screen::SetSize(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
        session.reset();
        clock.reset();
        scratch.reset();
        Core::GameManager::ResetStaticState();
        Engine::VehicleCameraRig::CameraChangeRequested = false;
    }

    static void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            clock->Advance(1.0 / 60.0);
            session->World().Step();
        }
    }

    static Engine::GameObject& Object(const std::string& path) {
        Engine::Transform* at = UI::UIManager::Instance()->GetTransform().Find(path);
        if (!at) {
            throw std::logic_error("no UI/" + path);
        }
        return at->GetGameObject();
    }

    /// The boxes of `root`'s subtree in the last layout (drawn at all, and not scrolled out of
    /// their view).
    static std::vector<Box> Boxes(const Engine::GameObject& root) {
        Engine::UiSystem& ui = session->Ui();
        ui.BuildDrawList();
        DrawRect screen{0.0f, 0.0f, ui.ScreenSize().x, ui.ScreenSize().y};
        std::vector<Box> boxes;
        for (const Engine::UiNode& node : ui.Nodes()) {
            if (node.Alpha <= 0.0f || !Below(*node.Object, root)) {
                continue;
            }
            const auto& parts = node.Parts;
            bool control =
                parts.Select && parts.Select->Enabled() && parts.Select->IsInteractableInHierarchy();
            bool painted = (parts.Picture && parts.Picture->Enabled()) ||
                           (parts.Label && parts.Label->Enabled() && !parts.Label->GetText().empty());
            if ((!painted && !control) || Inside(screen, node.Screen)) {
                continue;
            }
            DrawRect r = node.Screen;
            if (node.Clipped) {
                // Inside a scroll view: what is scrolled out is not shown; the rest must be
                // inside the view across it (it only scrolls up and down).
                if (!Overlap(r, node.Clip)) {
                    continue;
                }
                EXPECT_TRUE(r.X >= node.Clip.X - SLACK &&
                            r.X + r.Width <= node.Clip.X + node.Clip.Width + SLACK)
                    << node.Object->Path() << " " << Describe(r) << " sticks out of its scroll view "
                    << Describe(node.Clip);
                r = r.Intersect(node.Clip);
            }
            boxes.push_back({&node, r, control});
        }
        return boxes;
    }

    /// Everything on screen; no two controls overlap; any two boxes are apart or one holds the
    /// other (a label on its panel, not half over it); every text fits its box.
    static void ExpectLaidOut(const std::vector<Box>& boxes, glm::vec2 size) {
        DrawRect screen{0.0f, 0.0f, size.x, size.y};
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            const std::string name = a.Node->Object->Path();
            EXPECT_TRUE(Inside(a.Rect, screen)) << name << " " << Describe(a.Rect) << " is not all on screen";
            if (const Engine::Text* text = a.Node->Parts.Label;
                text && text->Enabled() && !text->GetText().empty()) {
                glm::vec2 extent = text->Shaped().Extent;
                EXPECT_TRUE(extent.x <= a.Node->Screen.Width + 1.0f &&
                            extent.y <= a.Node->Screen.Height + 1.0f)
                    << name << " \"" << text->GetText() << "\" takes " << extent.x << "x" << extent.y
                    << " in a box of " << Describe(a.Node->Screen);
                EXPECT_GE(text->Shaped().PixelSize, MIN_TEXT_PIXELS)
                    << name << " \"" << text->GetText() << "\"";
            }
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& b = boxes[j];
                if (!Overlap(a.Rect, b.Rect)) {
                    continue;
                }
                std::string pair =
                    name + " " + Describe(a.Rect) + " and " + b.Node->Object->Path() + " " + Describe(b.Rect);
                EXPECT_FALSE(a.Control && b.Control) << "the controls " << pair << " overlap";
                EXPECT_TRUE(Inside(a.Rect, b.Rect) || Inside(b.Rect, a.Rect)) << pair << " overlap in part";
            }
        }
    }

    static inline std::unique_ptr<Testing::TempDir> scratch;
    static inline App::Options options;
    static inline std::unique_ptr<Engine::VirtualClock> clock;
    static inline std::unique_ptr<App::GameSession> session;
};

struct WindowCase {
    const char* Name;
    int Width;
    int Height;
};

class ScreensAtWindowSize : public ScreenLayoutTest, public ::testing::WithParamInterface<WindowCase> {};

// Every screen that the menus show, at the window sizes players use and at the shapes where
// the layouts change: nothing cut, off screen, half over something else, or one control over
// another (where a click would reach the wrong one).
TEST_P(ScreensAtWindowSize, EveryScreenFitsWithoutOverlap) {
    const WindowCase& c = GetParam();
    Engine::Screen::SetSize(c.Width, c.Height);
    glm::vec2 size{static_cast<float>(c.Width), static_cast<float>(c.Height)};
    UI::UIManager* manager = UI::UIManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (const char* name : {"MainMenu", "PreparationScreen", "AchievementsScreen"}) {
        SCOPED_TRACE(name);
        Engine::GameObject& object = Object(name);
        auto* screen = object.GetComponent<UI::Base::UIScreen>();
        ASSERT_NE(screen, nullptr);
        manager->ShowScreenInstant(*screen);
        Steps(2);
        std::vector<Box> boxes = Boxes(object);
        EXPECT_GE(boxes.size(), 5u);
        ExpectLaidOut(boxes, size);
    }
    {
        SCOPED_TRACE("LoadingScreen");
        Engine::GameObject& object = Object("LoadingScreen");
        auto* loading = object.GetComponent<UI::Base::UIScreen>();
        loading->ShowInstant();
        Steps(2);
        ExpectLaidOut(Boxes(object), size);
        loading->HideInstant();
    }
    {
        SCOPED_TRACE("AchievementToast");
        Engine::GameObject& panel = Object("AchievementToast/Panel");
        panel.SetActive(true);
        Object("AchievementToast/Panel/Text")
            .GetComponent<Engine::Text>()
            ->SetText("Achievement earned: Scratched Paint: bump into something for the first time");
        Steps(1);
        std::vector<Box> boxes = Boxes(panel);
        EXPECT_EQ(boxes.size(), 4u);
        ExpectLaidOut(boxes, size);
        panel.SetActive(false);
    }
    manager->ShowScreenInstant(*Object("MainMenu").GetComponent<UI::Base::UIScreen>());
    Steps(1);
}

// The ad banner's strip at the bottom centre never lies over one of the HUD's buttons, the touch
// controls included, whatever the window's shape.
TEST_P(ScreensAtWindowSize, TheHudsButtonsKeepClearOfTheAdBanner) {
    const WindowCase& c = GetParam();
    Engine::Screen::SetSize(c.Width, c.Height);
    UI::UIManager* manager = UI::UIManager::Instance();
    ASSERT_NE(manager, nullptr);
    manager->ShowScreenInstant(*Object("Overlay").GetComponent<UI::Base::UIScreen>());
    Engine::GameObject& banner = Object("HouseAds/Banner");
    Engine::GameObject& controls = Object("Overlay/MobileUI");
    for (Engine::GameObject* o : {&banner, &controls}) {
        o->SetActive(true);
    }
    for (const char* name :
         {"LeftBtn", "RightBtn", "BrakeBtn", "ThrottleBtn", "CameraSwitchBtn", "PauseBtn"}) {
        Engine::GameObject& button = Object(std::string("Overlay/MobileUI/") + name);
        button.SetActive(true);
    }
    // Laid out as they are now: a frame would let the ad view and the touch controls hide what
    // the SDK and the input do not show.
    std::vector<Box> strip = Boxes(banner);
    ASSERT_FALSE(strip.empty());
    const DrawRect bannerRect = strip.front().Rect;
    std::vector<Box> buttons = Boxes(controls);
    EXPECT_GE(buttons.size(), 6u);
    for (const Box& b : buttons) {
        EXPECT_FALSE(Overlap(b.Rect, bannerRect)) << b.Node->Object->Path() << " " << Describe(b.Rect)
                                                  << " is under the banner " << Describe(bannerRect);
    }
    banner.SetActive(false);
    manager->ShowScreenInstant(*Object("MainMenu").GetComponent<UI::Base::UIScreen>());
    Steps(1);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreensAtWindowSize,
    ::testing::Values(WindowCase{"Hd720", 1280, 720}, WindowCase{"Hd1080", 1920, 1080},
                      WindowCase{"Uhd", 3840, 2160}, WindowCase{"UltraWide", 2560, 1080},
                      WindowCase{"VeryWide", 2400, 600}, WindowCase{"FourByThree", 1024, 768},
                      WindowCase{"JustWideEnough", 1250, 1000}, WindowCase{"JustTooNarrow", 1249, 1000},
                      WindowCase{"Square", 1080, 1080}, WindowCase{"Portrait", 720, 1280},
                      WindowCase{"TallPhone", 720, 1600}, WindowCase{"VeryTall", 600, 2400},
                      WindowCase{"Smallest", 540, 540}, WindowCase{"SmallestWide", 4000, 540},
                      WindowCase{"SmallestTall", 540, 4000}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
