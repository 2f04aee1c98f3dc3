/*
 * Runs a camera's post effects and the frame pipeline around them on a headless device, judging
 * results by image identity, recorded blits and pixels read back. A step of the world makes a
 * frame: the gate decides how much is needed, the world is drawn, the effects run, the interface
 * is laid over and the presenter receives the image. The pipeline's hooks and counters are static,
 * so counters are compared with their value at the start of a test.
 */
#include "platform/render/Camera.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/render/HeadlessRenderFixture.hpp"
#include "platform/render/IRenderImageListener.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Engine::Camera;
using Engine::Graphics;
using Engine::RenderPipeline;
using Engine::RenderTexture;
using Record = Engine::HeadlessRenderDevice::BlitRecord;
using ::testing::ElementsAre;

/// A post effect that records the images it is given and copies, or fails.
class ProbeEffect final : public Engine::Behaviour, public Engine::IRenderImageListener {
    BUSBAY_COMPONENT(ProbeEffect)
public:
    struct Call {
        RenderTexture* Source;
        RenderTexture* Destination;
    };
    // The call is recorded before the throw, so failed calls count too. The copy goes through
    // Graphics::Blit and thus appears among the device's blits, whereas a failing call adds none
    // of its own.
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        calls.push_back({&source, &destination});
        if (fails) {
            throw std::runtime_error("probe broke");
        }
        Graphics::Blit(source, destination);
    }
    bool ChangesImage() const override { return changes; }
    std::vector<Call> calls;
    bool fails = false;
    bool changes = true;
};

// Stands for a world with one camera. The two small images let a test call RenderImage directly,
// without going through a whole frame.
class CameraTest : public Testing::WorldFixture, protected Testing::HeadlessRender {
protected:
    Engine::GameObject& cameraObject = world.CreateGameObject("Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    RenderTexture worldImage{32, 16};
    RenderTexture screenImage{32, 16};
};

// RenderImage returns the image that holds the result. Without effects this is the source, so a
// caller must use the returned reference and not assume that the destination was written.
TEST_F(CameraTest, WithoutPostEffectsTheWorldImageIsShownUncopied) {
    EXPECT_EQ(&camera.RenderImage(worldImage, screenImage), &worldImage);
    EXPECT_TRUE(device->Blits().empty());
}

// The idle effect is left out of the chain altogether: the other one reads the world image and
// writes straight to the screen image, with no temporary between them.
TEST_F(CameraTest, AnEffectThatChangesNothingThisFrameIsSkipped) {
    auto& idle = cameraObject.AddComponent<ProbeEffect>();
    auto& probe = cameraObject.AddComponent<ProbeEffect>();
    idle.changes = false;
    EXPECT_EQ(&camera.RenderImage(worldImage, screenImage), &screenImage);
    EXPECT_TRUE(idle.calls.empty());
    ASSERT_EQ(probe.calls.size(), 1u);
    EXPECT_EQ(probe.calls[0].Source, &worldImage);
}

TEST_F(CameraTest, PostEffectsRunInComponentOrderChainedThroughTemporaries) {
    auto& first = cameraObject.AddComponent<ProbeEffect>();
    auto& disabled = cameraObject.AddComponent<ProbeEffect>();
    auto& last = cameraObject.AddComponent<ProbeEffect>();
    disabled.SetEnabled(false);
    // Compared again at the end to show that the temporary between the effects was given back.
    const size_t inUse = RenderTexture::TemporariesInUse();

    camera.RenderImage(worldImage, screenImage);

    ASSERT_EQ(first.calls.size(), 1u);
    ASSERT_EQ(last.calls.size(), 1u);
    EXPECT_TRUE(disabled.calls.empty());
    EXPECT_EQ(first.calls[0].Source, &worldImage);
    // Two active effects need one image between them: the first writes it, the last reads it. The
    // disabled effect in the middle takes no place in the chain.
    EXPECT_EQ(first.calls[0].Destination, last.calls[0].Source);
    EXPECT_EQ(last.calls[0].Destination, &screenImage);
    RenderTexture& between = *first.calls[0].Destination;
    EXPECT_EQ(between.Width(), 32);
    EXPECT_EQ(between.Height(), 16);
    EXPECT_EQ(RenderTexture::TemporariesInUse(), inUse);
}

// The effect throws in both frames and is tried again each time, but only the first failure is
// logged.
TEST_F(CameraTest, AFailingPostEffectIsLoggedOnceAndThePictureStillArrives) {
    auto& broken = cameraObject.AddComponent<ProbeEffect>();
    broken.fails = true;
    camera.RenderImage(worldImage, screenImage);
    camera.RenderImage(worldImage, screenImage);

    EXPECT_EQ(broken.calls.size(), 2u);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0],
                ::testing::HasSubstr("ProbeEffect.OnRenderImage failed on Camera: probe broke"));
    // The effect threw before its own blit, so these two records, one per frame, are copies made
    // in its place; without them the screen image would keep old content.
    EXPECT_THAT(device->Blits(),
                ElementsAre(Record{worldImage.DeviceImage(), screenImage.DeviceImage(), nullptr, -1},
                            Record{worldImage.DeviceImage(), screenImage.DeviceImage(), nullptr, -1}));
}

TEST_F(CameraTest, AFrameTheGateRefusesIsNotMadeAndTheLastPictureStays) {
    int presented = 0;
    bool needed = false;
    RenderPipeline::SetPresenter([&](RenderTexture&) { ++presented; });
    // Reads the flag anew for each frame, so the first step is refused and the second is made in
    // full.
    RenderPipeline::SetFrameGate([&] {
        return needed ? RenderPipeline::FrameChange::Everything : RenderPipeline::FrameChange::Nothing;
    });
    const uint64_t skipped = RenderPipeline::FramesSkipped();
    const uint64_t rendered = RenderPipeline::FramesRendered();
    Step();
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(RenderPipeline::FramesSkipped(), skipped + 1);
    EXPECT_EQ(RenderPipeline::FramesRendered(), rendered);
    EXPECT_TRUE(device->Blits().empty());
    needed = true;
    Step();
    EXPECT_EQ(presented, 1);
    // The gate refers to a local variable of this test, so it is taken off before that variable
    // goes.
    RenderPipeline::SetFrameGate(nullptr);
}

// A frame that changes only the interface lays it over the last picture of the world, which
// is not made again; without such a picture, or at a new screen size, the frame is made whole.
TEST_F(CameraTest, AFrameThatChangesOnlyTheInterfaceKeepsTheLastPicture) {
    int drawn = 0;
    int interfaces = 0;
    int presented = 0;
    RenderPipeline::SetWorldDrawer([&](Camera&, RenderTexture&) { ++drawn; });
    RenderPipeline::SetInterfaceDrawer([&](RenderTexture&) { ++interfaces; });
    RenderPipeline::SetPresenter([&](RenderTexture&) { ++presented; });
    // Asks for the interface alone from the very first frame, which leaves the pipeline to notice
    // when there is no usable picture of the world.
    RenderPipeline::SetFrameGate([] { return RenderPipeline::FrameChange::InterfaceOnly; });
    const uint64_t interfaceOnly = RenderPipeline::FramesInterfaceOnly();
    Step();
    EXPECT_EQ(drawn, 1) << "no picture yet: the first frame is made whole";
    Step(2);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(interfaces, 3);
    EXPECT_EQ(presented, 3);
    // Three frames were made so far, but the first was made whole and does not count as interface
    // only.
    EXPECT_EQ(RenderPipeline::FramesInterfaceOnly(), interfaceOnly + 2);
    Engine::Screen::SetSize(800, 600);
    Step();
    EXPECT_EQ(drawn, 2) << "a new screen size needs a new picture";
    RenderPipeline::SetFrameGate(nullptr);
    RenderPipeline::SetInterfaceDrawer(nullptr);
}

// Follows one frame from end to end: the world is drawn into the world image, the effect copies it
// to the screen image, and the presenter receives that one.
TEST_F(CameraTest, EachFrameRendersThroughTheMainCameraAtTheScreenSize) {
    auto& effect = cameraObject.AddComponent<ProbeEffect>();
    std::vector<std::string> order;
    RenderPipeline::SetWorldDrawer([&](Camera& drawn, RenderTexture& image) {
        EXPECT_EQ(&drawn, &camera);
        EXPECT_EQ(&image, &RenderPipeline::WorldImage());
        order.push_back("world");
    });
    RenderPipeline::SetPresenter([&](RenderTexture& image) {
        EXPECT_EQ(&image, &RenderPipeline::ScreenImage());
        order.push_back("present");
    });
    ASSERT_EQ(RenderPipeline::AttachedWorld(), &world);

    Engine::Screen::SetSize(1080, 2340);
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"world", "present"}));
    ASSERT_EQ(effect.calls.size(), 1u);
    EXPECT_EQ(effect.calls[0].Source, &RenderPipeline::WorldImage());
    EXPECT_EQ(effect.calls[0].Destination, &RenderPipeline::ScreenImage());
    // Asks the device for the image behind the texture, to show that the new screen size reached
    // the actual allocation.
    const auto* shown = device->Find(RenderPipeline::ScreenImage().DeviceImage());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Width, 1080);
    EXPECT_EQ(shown->Height, 2340);

    // The world image is cleared to the camera's background before the world is drawn.
    camera.SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    Step();
    // The world drawer paints nothing and the effect only copies, so the pixel on screen is the
    // clear colour itself: blue 1.0 becomes 255.
    EXPECT_EQ(Graphics::ReadPixels(RenderPipeline::ScreenImage()).At(0, 0), (Engine::Pixel{0, 0, 255, 255}));
    EXPECT_EQ(effect.calls.size(), 2u);
}

// Without a camera, frames are still presented, but as opaque black. Nothing is blitted, and the
// screen image is not even created.
TEST_F(CameraTest, WithoutAnEnabledCameraNoWorldIsDrawn) {
    int drawn = 0;
    int presented = 0;
    RenderPipeline::SetWorldDrawer([&](Camera&, RenderTexture&) { ++drawn; });
    RenderPipeline::SetPresenter([&](RenderTexture&) { ++presented; });
    camera.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    Step(2);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(presented, 2);
    EXPECT_TRUE(device->Blits().empty());
    EXPECT_EQ(Graphics::ReadPixels(RenderPipeline::ShownImage()).At(0, 0), (Engine::Pixel{0, 0, 0, 255}));
    EXPECT_FALSE(RenderPipeline::ScreenImage().IsCreated()) << "no after-render hook wrote it";
}

// Builds the clock and world by hand, so that the world ends inside the test. Order matters: the
// render setup outlives both, and the clock is declared before the world that refers to it.
TEST(RenderPipelineAttachment, EndsWithTheWorld) {
    Testing::HeadlessRender render;
    {
        Engine::VirtualClock clock;
        Engine::World world(clock);
        world.CreateGameObject("Camera").AddComponent<Camera>();
        EXPECT_EQ(RenderPipeline::AttachedWorld(), &world);
        const uint64_t frames = RenderPipeline::FramesRendered();
        clock.Advance(1.0 / 60.0);
        world.Step();
        EXPECT_EQ(RenderPipeline::FramesRendered(), frames + 1);
        // With no effects on the camera there is nothing to copy, so the world image is shown
        // directly.
        EXPECT_EQ(&RenderPipeline::ShownImage(), &RenderPipeline::WorldImage());
        EXPECT_TRUE(RenderPipeline::WorldImage().IsCreated());
        EXPECT_FALSE(RenderPipeline::ScreenImage().IsCreated()) << "no after-render hook wrote it";
    }
    EXPECT_EQ(RenderPipeline::AttachedWorld(), nullptr);
    // The end of the world also frees the pipeline's image, not just the link to the world.
    EXPECT_FALSE(RenderPipeline::WorldImage().IsCreated());
}

} // namespace
