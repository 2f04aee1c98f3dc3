/*
 * Checks the component that blurs the camera's picture while chosen game conditions hold. Events
 * raised through EventManager switch the blur on and off; the next frame then copies the world
 * image into a working texture, runs two material passes per iteration through temporary textures
 * and copies the result to the screen image. The headless device records those blits, and the
 * tests compare the records. A second fixture builds the component from JSON and checks which
 * authored fields are accepted or refused.
 */
#include "gameplay/CameraImageRenderModifier.hpp"

#include "core/EventManager.hpp"
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/HeadlessRenderFixture.hpp"
#include "platform/render/MaterialAsset.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::EventManager;
using Engine::RenderPipeline;
using Engine::RenderTexture;
using Gameplay::CameraImageRenderModifier;
using Gameplay::RenderCondition;
using Record = Engine::HeadlessRenderDevice::BlitRecord;

// The rendering base is set up before the members, which create a material, a texture and the
// camera object. The members then follow their order of declaration: modifier needs cameraObject,
// and the constructor body needs both.
class CameraImageRenderModifierTest : public Testing::WorldFixture, protected Testing::HeadlessRender {
protected:
    CameraImageRenderModifierTest() {
        cameraObject.AddComponent<Engine::Camera>();
        modifier.SetRenderTexture(&working);
        modifier.SetBlurMaterial(&blur);
    }

    /// One frame; the blits the frame made.
    std::vector<Record> Frame() {
        // Drops the blits of earlier frames, so the list holds just this frame's. It is returned
        // as a copy, which the next ClearBlits cannot empty.
        device->ClearBlits();
        Step();
        return {device->Blits().begin(), device->Blits().end()};
    }

    Engine::DeviceImageId WorldImage() const { return RenderPipeline::WorldImage().DeviceImage(); }
    Engine::DeviceImageId ScreenImage() const { return RenderPipeline::ScreenImage().DeviceImage(); }

    Engine::Material blur = MaterialWithPasses(2);
    RenderTexture working{1024, 1024};
    Engine::GameObject& cameraObject = world.CreateGameObject("Camera");
    CameraImageRenderModifier& modifier = cameraObject.AddComponent<CameraImageRenderModifier>();
};

class BlurIterationsTest : public CameraImageRenderModifierTest, public ::testing::WithParamInterface<int> {};

TEST_P(BlurIterationsTest, BlurGoesInThroughEachIterationsTwoPassesAndOut) {
    const int iterations = GetParam();
    modifier.SetCondition(RenderCondition::GamePaused);
    modifier.SetBlurIterations(iterations);
    EventManager::Gameplay::OnPauseChanged(true);

    const std::vector<Record> blits = Frame();

    // One copy in, three blits per iteration and one copy out: 1 iteration gives 5 and 10 give 32.
    // A wrong count stops the test, since the indexing below relies on it.
    ASSERT_EQ(blits.size(), static_cast<size_t>(2 + 3 * iterations));
    const Engine::DeviceImageId work = working.DeviceImage();
    // A record holds source, destination, material and pass; a null material with pass -1 is a
    // plain copy.
    EXPECT_EQ(blits.front(), (Record{WorldImage(), work, nullptr, -1}));
    for (int i = 0; i < iterations; ++i) {
        // Iteration i takes the blits 1 + 3i to 3 + 3i. With 3 iterations the last one, i = 2, has
        // 7, 8 and 9, and blit 10 is the copy out.
        const Record& horizontal = blits[static_cast<size_t>(1 + 3 * i)];
        const Record& vertical = blits[static_cast<size_t>(2 + 3 * i)];
        const Record& back = blits[static_cast<size_t>(3 + 3 * i)];
        EXPECT_EQ(horizontal.Source, work);
        EXPECT_EQ(horizontal.Material, &blur);
        EXPECT_EQ(horizontal.Pass, 0);
        EXPECT_EQ(vertical.Source, horizontal.Destination);
        EXPECT_EQ(vertical.Material, &blur);
        EXPECT_EQ(vertical.Pass, 1);
        EXPECT_EQ(back, (Record{vertical.Destination, work, nullptr, -1}));
        // The two passes and the working texture need three separate images, so that no blit reads
        // the image it is writing.
        EXPECT_NE(horizontal.Destination, vertical.Destination);
        EXPECT_NE(horizontal.Destination, work);
        EXPECT_NE(vertical.Destination, work);
    }
    EXPECT_EQ(blits.back(), (Record{work, ScreenImage(), nullptr, -1}));
    // The events are static and are not rebuilt with the fixture, so the pause raised above is
    // taken back.
    EventManager::Gameplay::OnPauseChanged(false);
}

// 3 is the game's default: eleven blits per image. 0 passes the image through the working
// texture unchanged: two copies.
INSTANTIATE_TEST_SUITE_P(Iterations, BlurIterationsTest, ::testing::Values(0, 1, 3, 10));

TEST_F(CameraImageRenderModifierTest, ASharpImageIsShownWithoutACopy) {
    modifier.SetCondition(RenderCondition::GamePaused);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(&RenderPipeline::ShownImage(), &RenderPipeline::WorldImage());
}

struct ConditionStep {
    const char* Event;
    bool Blurred;
};
struct ConditionCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* Name;
    RenderCondition Condition;
    std::vector<ConditionStep> Steps;
};

class BlurConditionTest : public CameraImageRenderModifierTest,
                          public ::testing::WithParamInterface<ConditionCase> {
protected:
    static void Raise(const std::string& event) {
        if (event == "pause") {
            EventManager::Gameplay::OnPauseChanged(true);
        } else if (event == "resume") {
            EventManager::Gameplay::OnPauseChanged(false);
        } else if (event == "won") {
            EventManager::Gameplay::OnPlayerWon();
        } else if (event == "lost") {
            EventManager::Gameplay::OnPlayerLost();
        } else if (event == "started") {
            EventManager::Gameplay::OnLevelStarted();
        } else {
            FAIL() << "unknown event " << event;
        }
    }
};

TEST_P(BlurConditionTest, BlurFollowsTheAuthoredConditions) {
    modifier.SetCondition(GetParam().Condition);
    EXPECT_EQ(Frame().size(), 0u) << "before any event";
    for (const ConditionStep& step : GetParam().Steps) {
        Raise(step.Event);
        // A blurred frame has 2 + 3 * 3 = 11 blits, as the iteration count is left at its default
        // of 3.
        EXPECT_EQ(Frame().size(), step.Blurred ? 11u : 0u) << "after " << step.Event;
        EXPECT_EQ(modifier.IsBlurApplied(), step.Blurred) << "after " << step.Event;
    }
    // The first case ends while paused, so the pause is lifted whatever the steps were.
    EventManager::Gameplay::OnPauseChanged(false);
}

// A win or a loss stays in force until a level starts, while a pause ends on resume. In the second
// case the pause alone does not blur, the loss does, resume changes nothing, and the start of a
// level clears it.
INSTANTIATE_TEST_SUITE_P(
    Conditions, BlurConditionTest,
    ::testing::Values(
        ConditionCase{"OnlyPausedBlursThePauseNotTheResults",
                      RenderCondition::GamePaused,
                      {{"pause", true}, {"resume", false}, {"won", false}, {"lost", false}, {"pause", true}}},
        ConditionCase{
            "WonOrLostStaysBlurredThroughALaterPause",
            RenderCondition::PlayerWon | RenderCondition::PlayerLost,
            {{"pause", false}, {"lost", true}, {"pause", true}, {"resume", true}, {"started", false}}},
        ConditionCase{"LevelStartedClearsAWin",
                      RenderCondition::PlayerWon,
                      {{"won", true}, {"started", false}, {"lost", false}}},
        ConditionCase{"NoConditionNeverBlurs",
                      RenderCondition::None,
                      {{"pause", false}, {"won", false}, {"lost", false}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CameraImageRenderModifierTest, TheWorkingTextureTakesTheScreenSizeBeforeTheFirstFrame) {
    Engine::Screen::SetSize(1080, 2340);
    // Makes the 1024 x 1024 device image now, so that its id can be looked up again after the
    // resize.
    working.Create();
    const Engine::DeviceImageId authored = working.DeviceImage();
    bool sizedBeforeRender = false;
    RenderPipeline::SetWorldDrawer(
        [&](Engine::Camera&, RenderTexture&) { sizedBeforeRender = working.Width() == 1080; });

    Step();

    EXPECT_TRUE(sizedBeforeRender);
    EXPECT_EQ(working.Width(), 1080);
    EXPECT_EQ(working.Height(), 2340);
    EXPECT_EQ(device->Find(authored), nullptr) << "the 1024 x 1024 image was released";
}

TEST_F(CameraImageRenderModifierTest, TemporariesGoBackEveryFrame) {
    modifier.SetCondition(RenderCondition::GamePaused);
    EventManager::Gameplay::OnPauseChanged(true);
    // The first frame may fill the pool, so the counts to compare with are taken after it.
    Frame();
    const size_t pooled = RenderTexture::TemporaryCount();
    const size_t images = device->ImageCount();
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_EQ(RenderTexture::TemporariesInUse(), 0u);
    }
    // Steady totals show that later frames reuse the pooled textures; the in-use count alone would
    // miss a new one made each frame.
    EXPECT_EQ(RenderTexture::TemporaryCount(), pooled);
    EXPECT_EQ(device->ImageCount(), images);
    EventManager::Gameplay::OnPauseChanged(false);
}

TEST_F(CameraImageRenderModifierTest, DestructionUnsubscribesFromTheFourEvents) {
    const auto counts = [] {
        return std::vector<size_t>{EventManager::Gameplay::PauseChanged.ListenerCount(),
                                   EventManager::Gameplay::PlayerWon.ListenerCount(),
                                   EventManager::Gameplay::PlayerLost.ListenerCount(),
                                   EventManager::Gameplay::LevelStarted.ListenerCount()};
    };
    const std::vector<size_t> with = counts();
    Engine::Destroy(cameraObject);
    // Destruction waits for the end of the frame, so the listeners are counted after a step.
    Step();
    const std::vector<size_t> without = counts();
    for (size_t i = 0; i < with.size(); ++i) {
        // One listener fewer per event, whatever else has subscribed. Adding 1 to the left side
        // avoids the unsigned wrap of 0 - 1.
        EXPECT_EQ(without[i] + 1, with[i]) << "event " << i;
    }
}

TEST_F(CameraImageRenderModifierTest, AMissingBlurMaterialFailsWhereUsedAndThePictureStaysSharp) {
    modifier.SetBlurMaterial(nullptr);
    modifier.SetCondition(RenderCondition::PlayerLost);
    EventManager::Gameplay::OnPlayerLost();
    const std::vector<Record> blits = Frame();
    // The fallback is a single copy from world to screen that skips the working texture, and the
    // failure is logged rather than thrown to the test.
    EXPECT_THAT(blits, ::testing::ElementsAre(Record{WorldImage(), ScreenImage(), nullptr, -1}));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], ::testing::HasSubstr("has no _blurMaterial"));
}

class CameraImageRenderModifierFieldsTest : public Testing::WorldFixture, protected Testing::HeadlessRender {
protected:
    CameraImageRenderModifierFieldsTest() {
        dir.Write("shaders/pass.frag", "void main() { gl_FragColor = vec4(1.0); }");
        dir.Write("materials/Blur.json", R"({"type": "MaterialAsset", "fields": {"passes": [
            {"name": "Horizontal", "fragment": "shaders/pass.frag"},
            {"name": "Vertical", "fragment": "shaders/pass.frag"}]}})");
        dir.Write("materials/OnePass.json", R"({"type": "MaterialAsset", "fields": {"passes": [
            {"name": "Horizontal", "fragment": "shaders/pass.frag"}]}})");
        dir.Write("textures/Work.json",
                  R"({"type": "RenderTexture", "fields": {"width": 1024, "height": 1024}})");
        Engine::AssetDatabase::SetCurrent(&assets);
    }
    // The current database is a static pointer to a member, so it is cleared here, before the
    // members are destroyed.
    ~CameraImageRenderModifierFieldsTest() override { Engine::AssetDatabase::SetCurrent(nullptr); }

    // Pastes the fields text into an object description and builds it. The text must itself be a
    // JSON object; a refused field leaves this call as an AssetError.
    CameraImageRenderModifier& Build(const std::string& fields) {
        Engine::ObjectTemplate description(
            "test", "test.json",
            nlohmann::json::parse(R"({"name": "Camera", "components": [{"type": "Camera"},
                {"type": "CameraImageRenderModifier", "fields": )" +
                                  fields + "}]}"));
        return *Engine::ObjectBuilder::Instantiate(world, description, &assets)
                    .GetComponent<CameraImageRenderModifier>();
    }

    // Must stay above assets, which is built from its path.
    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
};

TEST_F(CameraImageRenderModifierFieldsTest, ReadsItsAuthoredFields) {
    auto& named = Build(R"({"_condition": ["GamePaused", "PlayerLost"], "_renderTexture": "textures/Work",
        "_blurMaterial": "materials/Blur", "_blurIterations": 5})");
    EXPECT_EQ(named.Condition(), RenderCondition::GamePaused | RenderCondition::PlayerLost);
    EXPECT_EQ(named.GetRenderTexture(), &assets.Get<RenderTexture>("textures/Work"));
    EXPECT_EQ(named.BlurMaterial(), &assets.Get<Engine::MaterialAsset>("materials/Blur").GetMaterial());
    EXPECT_EQ(named.BlurIterations(), 5);

    auto& numbered =
        Build(R"({"_condition": 12, "_renderTexture": "textures/Work", "_blurMaterial": "materials/Blur"})");
    // 12 is 4 + 8, the bits of PlayerWon and PlayerLost; a condition can be a number as well as a
    // list of names.
    EXPECT_EQ(numbered.Condition(), RenderCondition::PlayerWon | RenderCondition::PlayerLost);
    EXPECT_EQ(numbered.BlurIterations(), CameraImageRenderModifier::DEFAULT_BLUR_ITERATIONS);
}

TEST_F(CameraImageRenderModifierFieldsTest, MalformedFieldsNameTheirPointer) {
    // The iteration counts 11 and -1 fall just outside the 0 to 10 used in the blur test.
    // Conditions 1 and 16 are not accepted bits, and an unknown name is reported by its index in
    // the list. The last two cases set a condition but leave out the texture or the material,
    // which are then required.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"_blurIterations": 11})", "/_blurIterations"},
        {R"({"_blurIterations": -1})", "/_blurIterations"},
        {R"({"_condition": 1})", "/_condition"},
        {R"({"_condition": 16})", "/_condition"},
        {R"({"_condition": ["GamePaused", "Paused"]})", "/_condition/1"},
        {R"({"_blurMaterial": "materials/OnePass"})", "/_blurMaterial"},
        {R"({"_condition": ["PlayerWon"], "_blurMaterial": "materials/Blur"})", "/_renderTexture"},
        {R"({"_condition": 4, "_renderTexture": "textures/Work"})", "/_blurMaterial"},
    };
    for (const auto& [fields, pointer] : cases) {
        try {
            Build(fields);
            // ADD_FAILURE notes the failure and lets the remaining cases run, where FAIL would end
            // the test.
            ADD_FAILURE() << fields << " was accepted";
        } catch (const Engine::AssetError& e) {
            EXPECT_THAT(e.Pointer, ::testing::EndsWith(pointer)) << fields;
        }
    }
}

} // namespace
