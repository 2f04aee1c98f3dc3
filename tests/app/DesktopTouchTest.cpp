#include "app/DesktopGame.hpp"
#include "harness/RunProgram.hpp"
#include "harness/TempDir.hpp"
#include "platform/backends/sfml/SfmlScreenshot.hpp"
#include "platform/render/PixelBuffer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

/// A colour's distance from another, the largest of the channels' differences.
int Distance(Engine::Pixel p, int r, int g, int b) {
    return std::max({std::abs(p.r - r), std::abs(p.g - g), std::abs(p.b - b)});
}

// The touch controls drawn in a real window (CI runs this under xvfb-run): with --touch the
// thumbs' buttons are there in a level, and the one a finger holds wears the accent ring.
TEST(DesktopTouchTest, WithTouchTheThumbsButtonsShowAndAHeldOneIsRingedInTheAccentColour) {
    if (!App::DesktopGame::DisplayAvailable()) {
        GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    }
    Testing::TempDir scratch;
    scratch.Write("hold.txt", "wait-scene 2\n+1 touch 1\npress MobileUI/LeftBtn\n+0.3 quit\n");
    auto shot = scratch.Path() / "touch.png";
    auto r = Testing::RunBusbay({"--assets", BUSBAY_SOURCE_ASSETS, "--data-dir",
                                 (scratch.Path() / "data").string(), "--fixed-frames", "--touch", "--size",
                                 "1280x720", "--level", "s1-01", "--script",
                                 (scratch.Path() / "hold.txt").string(), "--screenshot", shot.string()},
                                scratch.Path());
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    Engine::PixelBuffer image;
    ASSERT_TRUE(Engine::Sfml::LoadImage(shot, image)) << "no PNG at " << shot;
    ASSERT_EQ(image.Width, 1280);
    // The layout's 1920 x 1080 reference times 2/3: the left button is a circle of 168 reference
    // pixels 40 from the left and 154 from the bottom (above the ad banner's strip), the right
    // one 28 further on.
    constexpr int LEFT_TOP_X = 83, TOP_Y = 507, RIGHT_TOP_X = 214;
    Engine::Pixel ring = image.At(LEFT_TOP_X, TOP_Y);
    EXPECT_LE(Distance(ring, 0xff, 0xc9, 0x33), 12)
        << "the held button's ring, #ffc933; got " << int(ring.r) << "," << int(ring.g) << "," << int(ring.b);
    Engine::Pixel idle = image.At(RIGHT_TOP_X, TOP_Y);
    EXPECT_GT(Distance(idle, 0xff, 0xc9, 0x33), 100)
        << "the idle one has none; got " << int(idle.r) << "," << int(idle.g) << "," << int(idle.b);
}

} // namespace
