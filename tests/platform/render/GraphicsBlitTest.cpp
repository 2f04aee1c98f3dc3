/*
 * Exercises Graphics::Blit together with Upload, Clear and ReadPixels on the headless device. Some
 * tests compare the blits the device recorded (source, destination, material, pass), others send a
 * pattern through textures and read the pixels back. The fixture's textures start without a device
 * image, so the first operation on them has to create one.
 */
#include "platform/render/HeadlessRenderFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Engine::Graphics;
using Engine::Pixel;
using Engine::PixelBuffer;
using Engine::RenderTexture;
using Record = Engine::HeadlessRenderDevice::BlitRecord;
using ::testing::ElementsAre;

class GraphicsBlitTest : public ::testing::Test, protected Testing::HeadlessRender {
protected:
    RenderTexture source{8, 4};
    RenderTexture destination{8, 4};
    Engine::Material twoPasses = MaterialWithPasses(2);
};

TEST_F(GraphicsBlitTest, CopyCreatesBothTexturesAndRecordsAPlainBlit) {
    Graphics::Blit(source, destination);
    ASSERT_TRUE(source.IsCreated());
    ASSERT_TRUE(destination.IsCreated());
    // A null material with pass -1 is how a plain copy is recorded.
    EXPECT_THAT(device->Blits(),
                ElementsAre(Record{source.DeviceImage(), destination.DeviceImage(), nullptr, -1}));
}

TEST_F(GraphicsBlitTest, PassesAreRecordedOneBlitEach) {
    struct Case {
        const Engine::Material* Material;
        int Pass;
        std::vector<int> Recorded;
    };
    // No shader is set, so PassCount() is 0 and the check below expects a null material in the
    // record.
    const Engine::Material colours;
    const Case cases[] = {
        {&twoPasses, 0, {0}},
        {&twoPasses, 1, {1}},
        {&twoPasses, -1, {0, 1}},
        // A material without shader passes copies, whatever pass is asked.
        {&colours, -1, {-1}},
        {&colours, 3, {-1}},
    };
    for (const Case& c : cases) {
        // Records add up on the device, so without this a case would also see the passes of the
        // cases before it.
        device->ClearBlits();
        Graphics::Blit(source, destination, c.Material, c.Pass);
        std::vector<int> passes;
        for (const Record& r : device->Blits()) {
            passes.push_back(r.Pass);
            EXPECT_EQ(r.Material, c.Material->PassCount() > 0 ? c.Material : nullptr);
        }
        EXPECT_EQ(passes, c.Recorded) << "pass " << c.Pass;
    }
}

TEST_F(GraphicsBlitTest, ContractBreachesThrowAndDrawNothing) {
    EXPECT_THROW(Graphics::Blit(source, source), std::invalid_argument);
    // With two passes the accepted values are -1 (run both), 0 and 1; 2 and -2 are the nearest
    // ones outside on either side.
    EXPECT_THROW(Graphics::Blit(source, destination, twoPasses, 2), std::out_of_range);
    EXPECT_THROW(Graphics::Blit(source, destination, twoPasses, -2), std::out_of_range);
    EXPECT_TRUE(device->Blits().empty());
}

TEST_F(GraphicsBlitTest, ReadBackShowsWhatTravelledDownTheChain) {
    PixelBuffer pattern(8, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The largest values are 7 * 30 = 210 and 3 * 60 = 180, so nothing wraps at 255 and
            // each of the 32 pixels is different; a shifted or flipped copy would show.
            pattern.At(x, y) = Pixel{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 60), 0, 255};
        }
    }
    Graphics::Upload(source, pattern);
    RenderTexture middle(8, 4);
    // Headless passes are not run, so a blit with a material also carries the pixels over
    // unchanged.
    Graphics::Blit(source, middle, twoPasses, 0);
    Graphics::Blit(middle, destination);
    EXPECT_EQ(Graphics::ReadPixels(destination), pattern);

    // Onto a bigger image each pixel is repeated (nearest pixel).
    RenderTexture big(16, 8);
    Graphics::Blit(destination, big);
    const PixelBuffer scaled = Graphics::ReadPixels(big);
    // The scale is 2 in both directions, so coordinates halve and round down: (15, 7) comes from
    // (7, 3), and (2, 1) from (1, 0).
    EXPECT_EQ(scaled.At(15, 7), pattern.At(7, 3));
    EXPECT_EQ(scaled.At(2, 1), pattern.At(1, 0));

    // A clear makes the image one flat colour again, and a blit carries that on.
    Graphics::Clear(source, Engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
    Graphics::Blit(source, big);
    EXPECT_EQ(Graphics::ReadPixels(big), PixelBuffer(16, 8, Pixel{255, 0, 0, 255}));
}

} // namespace
