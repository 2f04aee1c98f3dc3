/*
 * Runs the SFML render device on small textures and compares the pixels read back. Much of it is
 * about order: clears, drawings and interfaces may wait until an image's pixels are needed, and
 * the tests check that a later read, copy, drawing, clear or upload still sees them in their right
 * place. The rest covers the choice of drawing threads, the blur material's two passes and a
 * shader that fails to compile. The fixture installs the device in Graphics before a test and
 * removes it afterwards, and tests that need a display are skipped without one.
 */
#include "platform/backends/sfml/SfmlRenderDevice.hpp"

#include "core/EventManager.hpp"
#include "gameplay/CameraImageRenderModifier.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/MaterialAsset.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"
#include "platform/render/Shader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using Engine::Graphics;
using Engine::Pixel;

// A picture size and core count, with the thread count expected for them.
struct ThreadsCase {
    int Width;
    int Height;
    unsigned Cores;
    int Threads;
};

// No display needed: the choice is made before any.
TEST(SfmlDrawingThreadsTest, OneThreadPerSixHundredThousandPixelsWithinTheCores) {
    // The pixels are divided by 600,000 and rounded up: 1280x720 is 921,600, so 2, and 1920x1080
    // is 2,073,600, so 4, or 2 when there are only two cores. 3840x2160 would come to 14 but stops
    // at 6 even with sixteen cores. A core count of 0, which the standard library reports when it
    // cannot tell, still gives one thread.
    for (const ThreadsCase& c :
         {ThreadsCase{540, 540, 16, 1}, ThreadsCase{1280, 720, 16, 2}, ThreadsCase{1920, 1080, 16, 4},
          ThreadsCase{1920, 1080, 2, 2}, ThreadsCase{3840, 2160, 16, 6}, ThreadsCase{1280, 720, 0, 1}}) {
        EXPECT_EQ(Engine::Sfml::SfmlRenderDevice::DrawingThreadsFor(c.Width, c.Height, c.Cores), c.Threads)
            << c.Width << "x" << c.Height << " on " << c.Cores << " cores";
    }
}
using Engine::PixelBuffer;
using Engine::RenderTexture;
using Engine::Sfml::SfmlRenderDevice;

// Several checks rely on these sizes being even, and on the last columns being odd ones, which are
// black in the pattern.
constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

/// One-pixel black and white columns, with a red top row so a picture upside down shows.
PixelBuffer SharpPattern() {
    PixelBuffer pattern(WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Even columns are white and odd ones black, so a shift by a single pixel inverts the
            // picture.
            const uint8_t v = x % 2 == 0 ? 255 : 0;
            pattern.At(x, y) = y == 0 ? Pixel{255, 0, 0, 255} : Pixel{v, v, v, 255};
        }
    }
    return pattern;
}

/// Runs on the GPU under an X display (`xvfb-run -a`); skipped where there is none, since SFML
/// would end the process.
class SfmlRenderDeviceTest : public Testing::WorldFixture {
protected:
    void SetUp() override {
        std::string reason;
        if (!SfmlRenderDevice::IsDisplayAvailable(&reason)) {
            GTEST_SKIP() << "no X display: " << reason;
        }
        auto owned = std::make_unique<SfmlRenderDevice>();
        // Graphics takes over ownership in the next line, so this pointer only borrows the device
        // and must not be used after TearDown.
        device = owned.get();
        Graphics::SetDevice(std::move(owned));
        Engine::AssetDatabase::SetCurrent(&assets);
    }
    // Also runs when SetUp skipped the test. The current database is cleared while the assets
    // member still exists, and the screen size is put back because a test may have shrunk it to
    // the size of its textures.
    void TearDown() override {
        Engine::AssetDatabase::SetCurrent(nullptr);
        Engine::Screen::SetSize(Engine::Screen::DEFAULT_WIDTH, Engine::Screen::DEFAULT_HEIGHT);
        Graphics::SetDevice(nullptr);
    }

    // The material belongs to the fixture's asset database, so the reference is good for as long
    // as the fixture lives.
    const Engine::Material& Blur() {
        return assets.Get<Engine::MaterialAsset>("materials/Blur").GetMaterial();
    }

    SfmlRenderDevice* device = nullptr;
    Engine::AssetDatabase assets{BUSBAY_SOURCE_ASSETS};
    // Both textures are constructed with the fixture, before SetUp installs the device, so a
    // texture has to work with a device set after it was made.
    RenderTexture sharp{WIDTH, HEIGHT};
    RenderTexture out{WIDTH, HEIGHT};
};

TEST_F(SfmlRenderDeviceTest, APlainCopyIsIdentical) {
    Graphics::Upload(sharp, SharpPattern());
    // Uploading and reading are proved first, so that a failure further down can only come from
    // the copy.
    ASSERT_EQ(Graphics::ReadPixels(sharp), SharpPattern());
    Graphics::Blit(sharp, out);
    EXPECT_EQ(Graphics::ReadPixels(out), SharpPattern());
}

// An image's memory is only taken once something needs its pixels, which may be while another
// image is being drawn (a picture the draw list shows): that drawing goes on into its own image,
// and the new one holds what waited for it.
TEST_F(SfmlRenderDeviceTest, AnImageFirstNeededWhileAnotherIsDrawnHoldsWhatWaitedForIt) {
    const Pixel blue{0, 0, 255, 255};
    const Pixel green{0, 255, 0, 255};
    const Pixel red{255, 0, 0, 255};
    RenderTexture picture{WIDTH, HEIGHT};
    // Nothing has needed this picture's pixels yet, so its first use is in the middle of the
    // drawing into the other image.
    Graphics::Clear(picture, {0, 1, 0, 1});
    Graphics::Clear(out, {0, 0, 0, 1});
    const float third = WIDTH / 3.0f;
    Engine::DrawList list;
    list.Quad({0, 0}, {third, 0}, {third, HEIGHT}, {0, HEIGHT}, {0, 0, 1, 1});
    // The texture is named by its device image, with no CPU source. It fills the middle band, from
    // about 21.3 to 42.7.
    list.TexturedRect({third, 0, third, HEIGHT}, {0, 0, WIDTH, HEIGHT}, {nullptr, picture.DeviceImage()},
                      Engine::Color::White());
    // This band comes after the picture in the list, so it would be missing or in the wrong image
    // if drawing did not return to its own target.
    list.Quad({2 * third, 0}, {WIDTH, 0}, {WIDTH, HEIGHT}, {2 * third, HEIGHT}, {1, 0, 0, 1});
    Graphics::Draw(out, list);

    PixelBuffer drawn = Graphics::ReadPixels(out);
    EXPECT_EQ(drawn.At(4, HEIGHT / 2), blue);
    EXPECT_EQ(drawn.At(WIDTH / 2, HEIGHT / 2), green);
    EXPECT_EQ(drawn.At(WIDTH - 4, HEIGHT / 2), red);
    // The whole picture is compared, which also shows that neither the blue nor the red band ended
    // up in it.
    EXPECT_EQ(Graphics::ReadPixels(picture), PixelBuffer(WIDTH, HEIGHT, green));
}

// The interface is laid over the picture when it is read (or shown), never into it: the
// picture can be shown again under another interface. Drawing into the picture, or an empty
// interface, takes it away.
TEST_F(SfmlRenderDeviceTest, TheInterfaceLiesOverThePictureWithoutChangingIt) {
    const Pixel red{255, 0, 0, 255};
    const Pixel white{255, 255, 255, 255};
    Graphics::Clear(sharp, {1, 0, 0, 1});
    Engine::DrawList ui;
    ui.SetFeather(1.0f);
    ui.RoundedRect({8, 8, 24, 16}, 4.0f, Engine::Color::White());
    Graphics::DrawInterface(sharp, ui);
    PixelBuffer shown = Graphics::ReadPixels(sharp);
    // The rectangle covers 8 to 32 across and 8 to 24 down, so (20, 16) is its centre and (50, 40)
    // lies well outside it.
    EXPECT_EQ(shown.At(20, 16), white);
    EXPECT_EQ(shown.At(50, 40), red);
    Graphics::Blit(sharp, out);
    EXPECT_EQ(Graphics::ReadPixels(out).At(20, 16), red) << "the picture itself holds no interface";

    Graphics::DrawInterface(sharp, Engine::DrawList());
    EXPECT_EQ(Graphics::ReadPixels(sharp).At(20, 16), red);
    // The interface is laid on again first, so that the clear has something to take away.
    Graphics::DrawInterface(sharp, ui);
    Graphics::Clear(sharp, {0, 0, 1, 1});
    EXPECT_EQ(Graphics::ReadPixels(sharp).At(20, 16), (Pixel{0, 0, 255, 255}));
}

TEST_F(SfmlRenderDeviceTest, TheBlurPassesSoftenASharpPattern) {
    // A pass that cannot be compiled is drawn as a plain copy, so without shaders the checks below
    // would say nothing about the blur.
    ASSERT_TRUE(device->ShadersAvailable());
    Graphics::Upload(sharp, SharpPattern());
    RenderTexture between(WIDTH, HEIGHT);
    // The second pass reads what the first one wrote, hence the texture in between; the source and
    // the target of a pass are different images.
    Graphics::Blit(sharp, between, Blur(), 0);
    Graphics::Blit(between, out, Blur(), 1);
    const PixelBuffer blurred = Graphics::ReadPixels(out);

    ASSERT_NE(blurred, SharpPattern());
    // Away from the edges, neighbouring black and white columns meet in the middle.
    const Pixel middle = blurred.At(WIDTH / 2, HEIGHT / 2);
    // Columns of 255 and 0 average to about 128. The wide range leaves the exact weights of the
    // blur open but rejects a pixel still close to black or white.
    EXPECT_GT(middle.r, 64);
    EXPECT_LT(middle.r, 192);
    EXPECT_EQ(middle.a, 255);
    // A pass that failed to compile would have left an error in the log.
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SfmlRenderDeviceTest, TheLevelBlurChangesThePictureOnlyWhileItApplies) {
    // The screen is given the size of the textures; TearDown restores the default.
    Engine::Screen::SetSize(WIDTH, HEIGHT);
    Engine::GameObject& camera = world.CreateGameObject("Camera");
    camera.AddComponent<Engine::Camera>();
    RenderTexture working(WIDTH, HEIGHT);
    auto& modifier = camera.AddComponent<Gameplay::CameraImageRenderModifier>();
    modifier.SetCondition(Gameplay::RenderCondition::GamePaused);
    modifier.SetRenderTexture(&working);
    modifier.SetBlurMaterial(&Blur());
    Step();
    Graphics::Upload(sharp, SharpPattern());

    // The modifier is called directly instead of through a rendered camera. Its condition is
    // GamePaused and no pause has been announced, so the picture must pass through untouched.
    modifier.OnRenderImage(sharp, out);
    EXPECT_EQ(Graphics::ReadPixels(out), SharpPattern());

    // The pause is announced only around this one call, and ended again before the result is
    // checked.
    Core::EventManager::Gameplay::OnPauseChanged(true);
    modifier.OnRenderImage(sharp, out);
    Core::EventManager::Gameplay::OnPauseChanged(false);
    EXPECT_NE(Graphics::ReadPixels(out), SharpPattern());
}

TEST_F(SfmlRenderDeviceTest, APassThatDoesNotCompileIsLoggedAndDrawnAsACopy) {
    Engine::Material broken;
    // The source is not valid GLSL, so the pass can never compile, whatever the driver.
    broken.SetShader(std::make_shared<const Engine::Shader>(
        "Broken",
        std::vector<Engine::ShaderPass>{{"Only", "shaders/broken.frag", "void main() { nonsense }"}}));
    Graphics::Upload(sharp, SharpPattern());
    Graphics::Blit(sharp, out, broken, 0);
    // The second draw is there for the log: the error must be reported once and not for each frame
    // that uses the pass.
    Graphics::Blit(sharp, out, broken, 0);
    EXPECT_EQ(Graphics::ReadPixels(out), SharpPattern());
    ASSERT_EQ(log.Errors().size(), 1u);
    // The message has to name the pass, the shader and the source path, which is what someone
    // needs to find the broken file.
    EXPECT_THAT(log.Errors()[0],
                ::testing::HasSubstr("pass \"Only\" of shader \"Broken\" (shaders/broken.frag)"));
}

/// What follows a picture drawn over a clear that waits, and the pixels then at the picture's
/// left half (red) and right half (the clear's blue), top row and bottom row.
struct WaitingPictureCase {
    const char* Name;
    // Does the next operation and returns the pixels to judge. It gets both textures because a
    // copy is judged by its target and the other cases by the picture itself.
    std::function<PixelBuffer(RenderTexture& picture, RenderTexture& other)> Then;
    Pixel TopLeft;
    Pixel BottomLeft;
    Pixel BottomRight;
};

// Adds only the parameter, so the display check, the device and the textures come from the base
// fixture.
class SfmlWaitingPictureTest : public SfmlRenderDeviceTest,
                               public ::testing::WithParamInterface<WaitingPictureCase> {};

// A picture that samples nothing waits with the clear under it until the image's pixels are
// needed: whatever comes next sees it, in its place in the order.
TEST_P(SfmlWaitingPictureTest, APictureDrawnOverAWaitingClearIsThereForWhateverComesNext) {
    Graphics::Clear(sharp, {0, 0, 1, 1});
    Engine::DrawList left;
    // Covers columns 0 to 31 at full height, leaving the clear's blue visible in columns 32 to 63.
    left.Quad({0, 0}, {WIDTH / 2.0f, 0}, {WIDTH / 2.0f, HEIGHT}, {0, HEIGHT}, {1, 0, 0, 1});
    Graphics::Draw(sharp, left);
    PixelBuffer pixels = GetParam().Then(sharp, out);
    // The points suit all the cases. Row 1 lies inside the green strip of four rows but below the
    // uploaded pattern's red top row. Column 2 is even, so white in that pattern, and column 61 is
    // odd, so black.
    EXPECT_EQ(pixels.At(2, 1), GetParam().TopLeft);
    EXPECT_EQ(pixels.At(2, HEIGHT - 2), GetParam().BottomLeft);
    EXPECT_EQ(pixels.At(WIDTH - 3, HEIGHT - 2), GetParam().BottomRight);
}

constexpr Pixel WAITING_RED{255, 0, 0, 255};
constexpr Pixel WAITING_BLUE{0, 0, 255, 255};
constexpr Pixel WAITING_GREEN{0, 255, 0, 255};

INSTANTIATE_TEST_SUITE_P(
    Cases, SfmlWaitingPictureTest,
    ::testing::Values(WaitingPictureCase{"Read",
                                         [](RenderTexture& picture, RenderTexture&) {
                                             // The read itself has to make the waiting clear and
                                             // picture, in that order.
                                             return Graphics::ReadPixels(picture);
                                         },
                                         WAITING_RED, WAITING_RED, WAITING_BLUE},
                      WaitingPictureCase{"BlitOut",
                                         [](RenderTexture& picture, RenderTexture& other) {
                                             // The copy is what needs the pixels here, and only
                                             // its target is read, so a picture left waiting would
                                             // be missing from it.
                                             Graphics::Blit(picture, other);
                                             return Graphics::ReadPixels(other);
                                         },
                                         WAITING_RED, WAITING_RED, WAITING_BLUE},
                      WaitingPictureCase{"DrawnOverAgain",
                                         [](RenderTexture& picture, RenderTexture&) {
                                             Engine::DrawList top;
                                             // Rows 0 to 3 turn green while row 46 keeps the
                                             // earlier colours, so both drawings must be there
                                             // with the later one on top.
                                             top.Quad({0, 0}, {WIDTH, 0}, {WIDTH, 4}, {0, 4}, {0, 1, 0, 1});
                                             Graphics::Draw(picture, top);
                                             return Graphics::ReadPixels(picture);
                                         },
                                         WAITING_GREEN, WAITING_RED, WAITING_BLUE},
                      WaitingPictureCase{"ClearedAgain",
                                         [](RenderTexture& picture, RenderTexture&) {
                                             // A new clear replaces what waited, so no red may
                                             // show up afterwards.
                                             Graphics::Clear(picture, {0, 1, 0, 1});
                                             return Graphics::ReadPixels(picture);
                                         },
                                         WAITING_GREEN, WAITING_GREEN, WAITING_GREEN},
                      WaitingPictureCase{"Uploaded",
                                         [](RenderTexture& picture, RenderTexture&) {
                                             // An upload replaces the whole image. If the waiting
                                             // picture were drawn after it, the left half would
                                             // turn red instead of showing the pattern.
                                             Graphics::Upload(picture, SharpPattern());
                                             return Graphics::ReadPixels(picture);
                                         },
                                         Pixel{255, 255, 255, 255}, Pixel{255, 255, 255, 255},
                                         Pixel{0, 0, 0, 255}}),
    [](const ::testing::TestParamInfo<WaitingPictureCase>& info) { return std::string(info.param.Name); });

} // namespace
