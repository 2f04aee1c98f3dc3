/*
 * Builds a menu card from UI components, renders it through the SFML device into a texture and
 * reads the pixels back to check its colours, icon, text and focus ring. The card is laid out in
 * the units of a 1920 by 1080 canvas and drawn at two screen sizes, so the sampled points come
 * from the laid-out rectangles and not from fixed pixels. The screen size has to be set before the
 * card is built, and a frame runs before anything is rendered or measured. Without a display the
 * tests are skipped.
 */
#include "platform/backends/sfml/SfmlRenderDevice.hpp"
#include "platform/backends/sfml/SfmlScreenshot.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Engine::Pixel;
using Engine::ThemeColor;

// A screen size to draw at. The name goes into the saved picture's file name and the test's name,
// and the latter expects the "x" at index 4.
struct SizeCase {
    const char* Name;
    int Width;
    int Height;
};

/// A small card of the game's look drawn by the desktop device: a panel with a title, a primary
/// rounded button with an icon and a label, stars, a slider, a progress bar and a focused button
/// with its ring. Set BUSBAY_UI_SHOTS to a folder to keep the pictures.
class SfmlInterfaceTest : public Testing::UiFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    void SetUp() override {
        std::string reason;
        if (!Engine::Sfml::SfmlRenderDevice::IsDisplayAvailable(&reason)) {
            GTEST_SKIP() << reason;
        }
        // The device must be in place before the test makes its render texture, since clearing,
        // drawing and reading go through it.
        Engine::Graphics::SetDevice(std::make_unique<Engine::Sfml::SfmlRenderDevice>());
    }

    // Returns the new component so that a caller can go on to set a shadow, an icon or a fill on
    // it.
    Engine::Image& Picture(Engine::GameObject& o, const char* color, float radius = 0.0f) {
        auto& image = o.AddComponent<Engine::Image>();
        image.SetThemeColor(ThemeColor(std::string(color)));
        image.SetRadius(radius);
        return image;
    }

    Engine::Text& Label(Engine::GameObject& o, const char* text, float size, const char* color,
                        const char* font = "regular") {
        auto& label = o.AddComponent<Engine::Text>();
        label.SetText(text);
        label.SetFontSize(size);
        label.SetColor(ThemeColor(std::string(color)));
        label.SetFont(font);
        return label;
    }

    // The order of creation matters: the test finds the title as the panel's first child and the
    // icon as the play button's first child. Something added ahead of either would move the checks
    // onto the wrong rectangle.
    void BuildCard() {
        Engine::GameObject& canvas = MakeCanvas();
        Picture(Make("Background", canvas, {0.0f, 0.0f}, {1920.0f, 1080.0f}), "background");
        panel = &Make("Panel", canvas, {560.0f, 120.0f}, {800.0f, 840.0f});
        Picture(*panel, "panel", 18.0f).SetShadow(ThemeColor(std::string("shadow")), 24.0f, {0.0f, 8.0f});
        Label(Make("Title", *panel, {0.0f, 30.0f}, {800.0f, 110.0f}), "Busbay", 88.0f, "text", "bold")
            .SetAlign(Engine::TextAlign::Centre);
        Label(Make("Subtitle", *panel, {0.0f, 140.0f}, {800.0f, 50.0f}), "Park it before the clock runs out",
              30.0f, "textMuted")
            .SetAlign(Engine::TextAlign::Centre);
        play = &MakeButton("PlayBtn", *panel, {100.0f, 220.0f}, {600.0f, 120.0f});
        // The button's object already carries an Image, so that one is restyled instead of a
        // second being added.
        Engine::Image& face = *play->GetGameObject().GetComponent<Engine::Image>();
        face.SetThemeColor(ThemeColor(std::string("accent")));
        face.SetRadius(28.0f);
        face.SetShadow(ThemeColor(std::string("shadow")), 16.0f, {0.0f, 6.0f});
        Picture(Make("Icon", play->GetGameObject(), {40.0f, 30.0f}, {60.0f, 60.0f}), "onAccent")
            .SetIcon(0xe037);
        // The label ends at 120 + 400 = 520 of the button's 600 units, which leaves bare accent
        // colour to its right for the test to sample.
        Label(Make("Label", play->GetGameObject(), {120.0f, 0.0f}, {400.0f, 120.0f}), "Play", 44.0f,
              "onAccent", "bold");
        for (int i = 0; i < 3; ++i) {
            // Stars start at 235, 355 and 475 and are 90 wide, so the row spans 235 to 565 and is
            // centred in the 800 wide panel.
            Engine::GameObject& star =
                Make("Star" + std::to_string(i), *panel, {235.0f + static_cast<float>(i) * 120.0f, 370.0f},
                     {90.0f, 90.0f});
            Picture(star, i < 2 ? "accent" : "textMuted").SetIcon(i < 2 ? 0xe838 : 0xe83a);
        }
        Make("Volume", *panel, {100.0f, 490.0f}, {600.0f, 60.0f})
            .AddComponent<Engine::Slider>()
            .SetValue(0.6f);
        Engine::GameObject& track = Make("Progress", *panel, {100.0f, 590.0f}, {600.0f, 24.0f});
        Picture(track, "panelRaised", 12.0f);
        Engine::Image& fill = Picture(Make("Fill", track, {0.0f, 0.0f}, {600.0f, 24.0f}), "good", 12.0f);
        fill.SetFillAmount(0.7f);
        settings = &MakeButton("SettingsBtn", *panel, {100.0f, 670.0f}, {600.0f, 110.0f});
        Engine::Image& card = *settings->GetGameObject().GetComponent<Engine::Image>();
        card.SetThemeColor(ThemeColor(std::string("panelRaised")));
        card.SetRadius(18.0f);
        Label(Make("Label", settings->GetGameObject(), {0.0f, 0.0f}, {600.0f, 110.0f}), "Settings", 34.0f,
              "text", "semibold")
            .SetAlign(Engine::TextAlign::Centre);
        // Selecting the button is what gives it the focus ring that the test looks for.
        ui.Events().Select(settings, true);
        // Away from every control, so nothing is highlighted.
        input.SetMousePosition({5.0f, 5.0f});
    }

    // These stay null until BuildCard has run.
    Engine::GameObject* panel = nullptr;
    Engine::Button* play = nullptr;
    Engine::Button* settings = nullptr;
};

TEST_P(SfmlInterfaceTest, TheCardDrawsItsColoursTextAndFocusRing) {
    const SizeCase& c = GetParam();
    Engine::Screen::SetSize(c.Width, c.Height);
    BuildCard();
    Frame();
    Engine::RenderTexture screen(c.Width, c.Height);
    Engine::Graphics::Clear(screen, Engine::Color::Black());
    ui.Render(screen);
    Engine::PixelBuffer pixels = Engine::Graphics::ReadPixels(screen);
    ASSERT_EQ(pixels.Width, c.Width);
    if (const char* dir = std::getenv("BUSBAY_UI_SHOTS")) {
        std::string problem;
        Engine::Sfml::SaveImage(pixels, std::filesystem::path(dir) / (std::string("card-") + c.Name + ".png"),
                                problem);
    }
    auto at = [&](glm::vec2 p) { return pixels.At(static_cast<int>(p.x), static_cast<int>(p.y)); };
    // A difference of up to 3 per channel is allowed for rounding and blending; alpha is not
    // compared.
    auto near = [](Pixel p, Pixel q) {
        return std::abs(p.r - q.r) <= 3 && std::abs(p.g - q.g) <= 3 && std::abs(p.b - q.b) <= 3;
    };
    // The primary button, to the right of its label: the accent colour.
    Engine::DrawRect button = play->GetGameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    // Nine tenths of the width is 540 units in, past the label's end at 520.
    EXPECT_TRUE(near(at({button.X + button.Width * 0.9f, button.Y + button.Height * 0.5f}),
                     Pixel{255, 201, 51, 255}));
    // Its icon is drawn in the dark text colour.
    Engine::DrawRect icon =
        play->GetGameObject().Children()[0]->GetComponent<Engine::RectTransform>()->ScreenRect();
    int dark = 0;
    for (int y = static_cast<int>(icon.Y); y < static_cast<int>(icon.Y + icon.Height); ++y) {
        for (int x = static_cast<int>(icon.X); x < static_cast<int>(icon.X + icon.Width); ++x) {
            // The accent behind the icon has a red of 255, so a low red can only come from the
            // glyph.
            dark += pixels.At(x, y).r < 80 ? 1 : 0;
        }
    }
    // The share is of the icon's own area, so it scales with the screen: 60 by 60 pixels at
    // 1920x1080 asks for more than 288 dark ones, 40 by 40 at 1280x720 for more than 128.
    EXPECT_GT(dark, static_cast<int>(icon.Width * icon.Height * 0.08f));
    // The title is white text on the panel.
    Engine::DrawRect title = panel->Children()[0]->GetComponent<Engine::RectTransform>()->ScreenRect();
    int white = 0;
    for (int y = static_cast<int>(title.Y); y < static_cast<int>(title.Y + title.Height); ++y) {
        for (int x = static_cast<int>(title.X); x < static_cast<int>(title.X + title.Width); ++x) {
            white += pixels.At(x, y).r > 240 && pixels.At(x, y).b > 240 ? 1 : 0;
        }
    }
    // Measured against the height squared, because the title's rectangle is as wide as the panel
    // and mostly empty. At 1920x1080 the height is 110, so more than 6050 white pixels are needed.
    EXPECT_GT(white, static_cast<int>(title.Height * title.Height * 0.5f));
    // The focus ring: white just above the focused button's middle.
    Engine::DrawRect focused = settings->GetGameObject().GetComponent<Engine::RectTransform>()->ScreenRect();
    // The button is 600 canvas units wide, so this is 1 at 1920x1080 and 2/3 at 1280x720, and the
    // sample below lies 8 or about 5.3 pixels above the button's top edge.
    float scale = focused.Width / 600.0f;
    EXPECT_TRUE(near(at({focused.X + focused.Width * 0.5f, focused.Y - (6.0f + 2.0f) * scale}),
                     Pixel{255, 255, 255, 255}));
}

// The name's character at index 4 is replaced, turning "1280x720" into "1280_720". A size with a
// three-digit width would lose a digit instead of its "x".
INSTANTIATE_TEST_SUITE_P(Sizes, SfmlInterfaceTest,
                         ::testing::Values(SizeCase{"1280x720", 1280, 720},
                                           SizeCase{"1920x1080", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.Name).replace(4, 1, "_"); });

} // namespace
