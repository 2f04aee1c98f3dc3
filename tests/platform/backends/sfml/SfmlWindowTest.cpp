#include "platform/backends/sfml/SfmlWindow.hpp"
#include "platform/backends/sfml/SfmlRenderDevice.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/PixelBuffer.hpp"
#include "platform/render/ViewPose.hpp"

#include <SFML/OpenGL.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using Engine::Color;
using Engine::DeviceImageId;
using Engine::DrawList;
using Engine::Pixel;
using Engine::PixelBuffer;
using Engine::Sfml::SfmlRenderDevice;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
const Color GROUND{0.30f, 0.55f, 0.25f, 1.0f};
const Color BAY{0.9f, 0.8f, 0.2f, 1.0f};

/// A small lot seen turned: ground over the whole view, an opaque bay, a road, a translucent
/// shadow over the bay, a light added over all.
DrawList Lot() {
    DrawList canvas;
    canvas.Quad({-100.0f, -100.0f}, {100.0f, -100.0f}, {100.0f, 100.0f}, {-100.0f, 100.0f}, GROUND);
    canvas.Quad({-6.0f, -4.0f}, {6.0f, -4.0f}, {6.0f, 4.0f}, {-6.0f, 4.0f}, BAY);
    // A road running far off the view, across the side's edge.
    canvas.Quad({-20.0f, -9.0f}, {150.0f, -9.0f}, {150.0f, -7.0f}, {-20.0f, -7.0f}, {0.6f, 0.6f, 0.6f, 1.0f});
    canvas.Ellipse({2.0f, 1.0f}, {5.0f, 0.0f}, {0.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 0.4f});
    canvas.Glow({-3.0f, -2.0f}, 6.0f, {1.0f, 0.9f, 0.6f, 1.0f}, 0.5f);
    return canvas;
}

const Engine::ViewPose TURNED{{1.0f, 0.5f}, 23.0f, 30.0f};

/// The menu's look over the world: a translucent shade over the whole screen, a darker side, a
/// card.
DrawList Interface() {
    DrawList ui;
    ui.Quad({0.0f, 0.0f}, {WIDTH, 0.0f}, {WIDTH, HEIGHT}, {0.0f, HEIGHT}, {0.05f, 0.08f, 0.12f, 0.55f});
    ui.Quad({0.0f, 0.0f}, {120.0f, 0.0f}, {120.0f, HEIGHT}, {0.0f, HEIGHT}, {0.05f, 0.08f, 0.12f, 0.45f});
    ui.RoundedRect({180.0f, 60.0f, 100.0f, 80.0f}, 12.0f, {0.95f, 0.95f, 0.97f, 1.0f});
    return ui;
}

/// How many pixels differ in colour (the window keeps no alpha of its own).
int ColourDifferences(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.Width != b.Width || a.Height != b.Height) {
        return -1;
    }
    int differ = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        const Pixel& p = a.Pixels[i];
        const Pixel& q = b.Pixels[i];
        differ += p.r != q.r || p.g != q.g || p.b != q.b;
    }
    return differ;
}

/// The most any colour channel differs by, over the whole picture (-1 for different sizes).
int MostColourDifference(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.Width != b.Width || a.Height != b.Height) {
        return -1;
    }
    int most = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        const Pixel& p = a.Pixels[i];
        const Pixel& q = b.Pixels[i];
        most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    }
    return most;
}

/// How many pixels differ in some colour channel by more than `levels`.
int PixelsOffBy(const PixelBuffer& a, const PixelBuffer& b, int levels) {
    if (a.Width != b.Width || a.Height != b.Height) {
        return -1;
    }
    int off = 0;
    for (size_t i = 0; i < a.Pixels.size(); ++i) {
        const Pixel& p = a.Pixels[i];
        const Pixel& q = b.Pixels[i];
        off += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > levels;
    }
    return off;
}

/// Pixels made on the CPU, one colour, whose version the test moves on as a grown glyph atlas
/// would.
class FlatSource final : public Engine::DrawTextureSource {
public:
    void Fill(Pixel colour) {
        _pixels = PixelBuffer(8, 8, colour);
        ++_version;
    }
    uint64_t Version() const override { return _version; }
    const PixelBuffer& Pixels() const override { return _pixels; }

private:
    PixelBuffer _pixels{8, 8, {0, 0, 0, 0}};
    uint64_t _version = 1;
};

/// Texels in a checker of black and white, 8 × 8.
class CheckerSource final : public Engine::DrawTextureSource {
public:
    CheckerSource() {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                _pixels.At(x, y) = (x + y) % 2 ? Pixel(255, 255, 255, 255) : Pixel(0, 0, 0, 255);
            }
        }
    }
    uint64_t Version() const override { return 1; }
    const PixelBuffer& Pixels() const override { return _pixels; }

private:
    PixelBuffer _pixels{8, 8, {0, 0, 0, 255}};
};

class SfmlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!SfmlRenderDevice::IsDisplayAvailable(&reason)) {
            GTEST_SKIP() << reason;
        }
        device = std::make_unique<SfmlRenderDevice>();
        image = device->CreateImage(WIDTH, HEIGHT, 0);
        ASSERT_NE(image, Engine::NO_DEVICE_IMAGE);
    }

    /// The window keeps the context's screen at its size.
    Engine::EngineContext context;
    std::unique_ptr<SfmlRenderDevice> device;
    DeviceImageId image = Engine::NO_DEVICE_IMAGE;
};

TEST_F(SfmlWindowTest, TextOnWholePixelsShowsItsTexelsAndScaledTextIsStillFiltered) {
    CheckerSource checker;
    struct Case {
        const char* Name;
        Engine::DrawRect Rect;
        bool Exact;
    };
    for (const Case& c : {Case{"one to one", {40.0f, 30.0f, 8.0f, 8.0f}, true},
                          Case{"twice the size", {40.0f, 30.0f, 16.0f, 16.0f}, false},
                          Case{"half a pixel over", {40.5f, 30.0f, 8.0f, 8.0f}, false}}) {
        SCOPED_TRACE(c.Name);
        DrawList text;
        text.TexturedRect(c.Rect, {0.0f, 0.0f, 8.0f, 8.0f}, {&checker, Engine::NO_DEVICE_IMAGE},
                          Color::White());
        device->Clear(image, {0.0f, 0.0f, 1.0f, 1.0f});
        device->Draw(image, text);
        PixelBuffer shown = device->ReadPixels(image);
        int blended = 0;
        for (int y = 30; y < 38; ++y) {
            for (int x = 41; x < 47; ++x) {
                Pixel p = shown.At(x, y);
                blended += p.r != 0 && p.r != 255;
                if (c.Exact) {
                    EXPECT_EQ(p, checker.Pixels().At(x - 40, y - 30)) << x << ", " << y;
                }
            }
        }
        // Filtered, a picture drawn scaled or off the pixels mixes its texels.
        if (!c.Exact) {
            EXPECT_GT(blended, 0);
        }
    }
}

TEST_F(SfmlWindowTest, TheWorldDrawnStraightIntoTheWindowLooksAsTheImageWouldShowIt) {
    Engine::Sfml::WindowSettings settings;
    settings.Width = WIDTH;
    settings.Height = HEIGHT;
    settings.VerticalSync = false;
    Engine::Sfml::Window window(settings);
    device->Clear(image, {0.1f, 0.1f, 0.1f, 1.0f});
    device->DrawCanvasLater(image, Lot(), TURNED);
    device->DrawInterface(image, Interface());

    PixelBuffer straight = window.Capture(*device, image);
    // Reading the image makes the drawing that waited: the picture the window showed before.
    PixelBuffer made = device->ReadPixels(image);
    PixelBuffer copied = window.Capture(*device, image);

    ASSERT_EQ(straight.Width, WIDTH);
    // Straight into the window the shades are drawn with the world's colours: a level of
    // rounding or two, and a pixel or two where a triangle is cut at the side's edge.
    EXPECT_LE(PixelsOffBy(straight, made, 2), 3);
    EXPECT_EQ(ColourDifferences(copied, made), 0);
    // The lot is there under the card, not the clear colour.
    Pixel middle = made.At(WIDTH / 2, HEIGHT / 2 + 40);
    EXPECT_GT(middle.g, 30) << "the ground shows under the shade";
    EXPECT_NE(made.At(10, 10), made.At(WIDTH - 10, 10)) << "the side is darker than the shade";

    // A picture that is only a clear (no world yet) shows as that clear, its interface gone.
    device->Clear(image, {0.0f, 0.0f, 1.0f, 1.0f});
    PixelBuffer cleared = window.Capture(*device, image);
    EXPECT_EQ(ColourDifferences(cleared, PixelBuffer(WIDTH, HEIGHT, {0, 0, 255, 255})), 0);
    EXPECT_EQ(ColourDifferences(cleared, device->ReadPixels(image)), 0);
}

TEST_F(SfmlWindowTest, ASoftwareRendererThatRefusesVerticalSyncIsPacedFromTheFirstFrame) {
    Engine::Sfml::WindowSettings settings;
    settings.Width = WIDTH;
    settings.Height = HEIGHT;
    settings.RefreshRate = 1000; // a short wait for each frame shown
    Engine::Sfml::Window window(settings);
    std::string renderer;
    if (const auto* name = glGetString(GL_RENDERER)) {
        renderer = reinterpret_cast<const char*>(name);
    }
    if (renderer.find("llvmpipe") == std::string::npos && renderer.find("softpipe") == std::string::npos) {
        GTEST_SKIP() << "a renderer that may keep to vertical sync: " << renderer;
    }
    device->Clear(image, {0.1f, 0.1f, 0.1f, 1.0f});
    window.Present(*device, image);
    // Long before a run of fast frames could have told it.
    EXPECT_TRUE(window.IsPacingFrames());
}

struct AfterCase {
    const char* Name;
    std::function<void(SfmlRenderDevice&, DeviceImageId)> Then;
    /// The colour afterwards at a corner of the bay that neither the shadow nor the light reach.
    Color Bay;
};

class SfmlWindowAfterTest : public SfmlWindowTest, public ::testing::WithParamInterface<AfterCase> {};

TEST_P(SfmlWindowAfterTest, AWorldDrawingThatWaitsIsThereForWhateverReadsOrDrawsTheImage) {
    device->Clear(image, {0.0f, 0.0f, 0.0f, 1.0f});
    device->DrawCanvasLater(image, Lot(), {{0.0f, 0.0f}, 0.0f, 30.0f});
    GetParam().Then(*device, image);
    PixelBuffer pixels = device->ReadPixels(image);
    // Ground (5.5, −3.5) at 8 pixels a metre from the middle.
    EXPECT_EQ(pixels.At(WIDTH / 2 + 44, HEIGHT / 2 + 28), Pixel::FromColor(GetParam().Bay));
}

DeviceImageId Copy(SfmlRenderDevice& device, DeviceImageId image) {
    DeviceImageId copy = device.CreateImage(WIDTH, HEIGHT, 0);
    device.Blit(image, copy, nullptr, 0);
    return copy;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SfmlWindowAfterTest,
    ::testing::Values(
        AfterCase{"Read", [](SfmlRenderDevice&, DeviceImageId) {}, BAY},
        AfterCase{"BlitOut",
                  [](SfmlRenderDevice& device, DeviceImageId image) {
                      // A copy carries the lot, and reading it back shows it.
                      DeviceImageId copy = Copy(device, image);
                      device.Clear(image, {0.0f, 0.0f, 1.0f, 1.0f});
                      device.Blit(copy, image, nullptr, 0);
                  },
                  BAY},
        AfterCase{"DrawnOver",
                  [](SfmlRenderDevice& device, DeviceImageId image) {
                      DrawList corner;
                      corner.Quad({0.0f, 0.0f}, {20.0f, 0.0f}, {20.0f, 20.0f}, {0.0f, 20.0f}, Color::White());
                      device.Draw(image, corner);
                  },
                  BAY},
        AfterCase{"ClearedAgain",
                  [](SfmlRenderDevice& device, DeviceImageId image) {
                      device.Clear(image, {0.0f, 0.0f, 1.0f, 1.0f});
                  },
                  {0.0f, 0.0f, 1.0f, 1.0f}},
        AfterCase{"NotClearedFirst",
                  [](SfmlRenderDevice& device, DeviceImageId image) {
                      // Drawn at once over what the image holds: the lot, then a bay to the side.
                      DrawList more;
                      more.Quad({-20.0f, -2.0f}, {-12.0f, -2.0f}, {-12.0f, 2.0f}, {-20.0f, 2.0f}, BAY);
                      device.DrawCanvasLater(image, more, {{0.0f, 0.0f}, 0.0f, 30.0f});
                  },
                  BAY}),
    [](const ::testing::TestParamInfo<AfterCase>& info) { return std::string(info.param.Name); });

} // namespace

namespace {

class SfmlKeptInterfaceTest : public SfmlWindowTest {
protected:
    void SetUp() override {
        SfmlWindowTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        Engine::Sfml::WindowSettings settings;
        settings.Width = WIDTH;
        settings.Height = HEIGHT;
        settings.VerticalSync = false;
        window = std::make_unique<Engine::Sfml::Window>(settings);
    }

    /// One frame as the game makes it: the world waits for the window, the interface over it;
    /// what the window shows.
    PixelBuffer Frame(const DrawList& ui, const DrawList& world = Lot()) {
        device->Clear(image, {0.1f, 0.1f, 0.1f, 1.0f});
        device->DrawCanvasLater(image, world, TURNED);
        device->DrawInterface(image, ui);
        return window->Capture(*device, image);
    }

    std::unique_ptr<Engine::Sfml::Window> window;
};

TEST_F(SfmlKeptInterfaceTest, AnInterfaceThatStaysTheSameIsLaidFromItsLayerAsItWasDrawn) {
    PixelBuffer straight = Frame(Interface());
    PixelBuffer kept = Frame(Interface());
    PixelBuffer again = Frame(Interface());
    // The layer rounds translucent colours once more than drawing straight does: a level at most.
    EXPECT_LE(MostColourDifference(straight, kept), 2);
    EXPECT_EQ(ColourDifferences(kept, again), 0);

    // The world moving under the kept interface shows through it.
    DrawList moved = Lot();
    moved.Quad({-2.0f, 6.0f}, {2.0f, 6.0f}, {2.0f, 10.0f}, {-2.0f, 10.0f}, Color::White());
    PixelBuffer underKept = Frame(Interface(), moved);
    device->DrawInterface(image, Interface());
    EXPECT_GT(ColourDifferences(underKept, kept), 0);

    // A change (a hover) shows in the frame it happens, drawn straight, and so does its end.
    DrawList hovered = Interface();
    hovered.RoundedRect({180.0f, 60.0f, 100.0f, 80.0f}, 12.0f, {1.0f, 0.8f, 0.2f, 1.0f});
    Pixel card = Frame(hovered).At(230, 100);
    EXPECT_EQ(card, Pixel(255, 204, 51, 255));
    Frame(hovered);
    EXPECT_EQ(Frame(Interface()).At(230, 100), straight.At(230, 100));
}

TEST_F(SfmlKeptInterfaceTest, AShadeThatFadesShowsItsNewColourInTheFrameItChanges) {
    // A popup's shade fading in over a kept card, with a darker side: frames that redraw the
    // world, then frames of the interface alone over the same world (the window's kept picture).
    auto popup = [](float alpha) {
        DrawList ui;
        ui.SetFeather(1.0f);
        ui.RoundedRect({0.0f, 0.0f, WIDTH, HEIGHT}, 0.0f, {0.05f, 0.08f, 0.12f, alpha});
        ui.RoundedRect({0.0f, 0.0f, 120.0f, HEIGHT}, 0.0f, {0.05f, 0.08f, 0.12f, 0.45f});
        ui.RoundedRect({180.0f, 60.0f, 100.0f, 80.0f}, 12.0f, {0.95f, 0.95f, 0.97f, 1.0f});
        return ui;
    };
    Frame(popup(0.2f));
    Frame(popup(0.2f));
    for (bool worldAgain : {true, false}) {
        for (float alpha : {0.35f, 0.5f, 0.65f}) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << (worldAgain ? ", world again" : ""));
            PixelBuffer shown;
            if (worldAgain) {
                shown = Frame(popup(alpha));
            } else {
                device->DrawInterface(image, popup(alpha));
                shown = window->Capture(*device, image);
            }
            PixelBuffer straight = device->ReadPixels(image);
            EXPECT_LE(PixelsOffBy(shown, straight, 2), 3);
            EXPECT_EQ(shown.At(230, 100), straight.At(230, 100)) << "the card lies over the shade";
            // Reading the image settled the world into it: the next frame waits again.
            device->Clear(image, {0.1f, 0.1f, 0.1f, 1.0f});
            device->DrawCanvasLater(image, Lot(), TURNED);
        }
    }
}

TEST_F(SfmlKeptInterfaceTest, WhatAKeptInterfaceShowsFromElsewhereIsDrawnAnewEachFrame) {
    // A second view's picture in a frame, and a texture made on the CPU, under a kept card.
    DeviceImageId view = device->CreateImage(40, 40, 0);
    FlatSource atlas;
    atlas.Fill({0, 0, 255, 255});
    DrawList ui = Interface();
    ui.TexturedRect({20.0f, 20.0f, 40.0f, 40.0f}, {0.0f, 0.0f, 40.0f, 40.0f}, {nullptr, view},
                    Color::White());
    ui.TexturedRect({20.0f, 150.0f, 40.0f, 40.0f}, {0.0f, 0.0f, 8.0f, 8.0f},
                    {&atlas, Engine::NO_DEVICE_IMAGE}, Color::White());
    ui.RoundedRect({40.0f, 40.0f, 10.0f, 10.0f}, 2.0f, Color::White());

    device->Clear(view, {1.0f, 0.0f, 0.0f, 1.0f});
    Frame(ui);
    Frame(ui);
    device->Clear(view, {0.0f, 1.0f, 0.0f, 1.0f});
    PixelBuffer shown = Frame(ui);
    EXPECT_EQ(shown.At(30, 30), Pixel(0, 255, 0, 255)) << "the view's new picture";
    EXPECT_EQ(shown.At(45, 45), Pixel(255, 255, 255, 255)) << "what lies over the view";
    EXPECT_EQ(shown.At(30, 160), Pixel(0, 0, 255, 255));

    atlas.Fill({255, 255, 0, 255});
    for (int frame = 0; frame < 3; ++frame) {
        shown = Frame(ui);
        EXPECT_EQ(shown.At(30, 160), Pixel(255, 255, 0, 255)) << "the texture's new pixels, frame " << frame;
        EXPECT_EQ(shown.At(30, 30), Pixel(0, 255, 0, 255));
        EXPECT_EQ(shown.At(45, 45), Pixel(255, 255, 255, 255));
    }
}

} // namespace
