/*
 * Checks that engine state reached through static calls, such as Screen, Camera::Main and the
 * physics and audio facades, belongs to the current EngineContext and not to the process. A
 * context becomes current when it is made, either alone or as part of a World, and hands over to
 * the latest one still living when it ends. The tests make and end contexts in nested and in mixed
 * order and compare what the facades return at each stage.
 */
#include "platform/engine/EngineContext.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/audio/AudioListener.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using Engine::Camera;
using Engine::RenderTexture;
using Engine::Screen;
using Engine::World;

TEST(EngineContextTest, TwoWorldsKeepTheirOwnScreenCamerasTexturesAssetsPhysicsAndAudio) {
    Engine::VirtualClock clock;
    // Made before the first world, so they outlive that world's context.
    RenderTexture outlived(32, 32);
    Engine::AssetDatabase firstAssets("first");
    Engine::AssetDatabase secondAssets("second");

    World first(clock);
    Screen::SetSize(800, 600);
    Camera& firstCamera = first.CreateGameObject("First camera").AddComponent<Camera>();
    ASSERT_TRUE(outlived.Create());
    Engine::PhysicsWorld firstPhysics(first);
    Engine::AudioListener::SetPause(true);
    Engine::AssetDatabase::SetCurrent(&firstAssets);
    Engine::IRenderDevice& firstDevice = Engine::Graphics::Device();

    // Held by pointer so that the second world can be ended mid-test. Making it switches the
    // facades to fresh state: the size set to 800 by 600 reads as the default again.
    auto second = std::make_unique<World>(clock);
    EXPECT_EQ(&Engine::EngineContext::Current(), &second->Context());
    EXPECT_EQ(Screen::Width(), Screen::DEFAULT_WIDTH);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_NE(&Engine::Graphics::Device(), &firstDevice);
    EXPECT_EQ(Engine::PhysicsWorld::Current(), nullptr);
    EXPECT_FALSE(Engine::AudioListener::IsPaused());
    EXPECT_EQ(Engine::RenderPipeline::AttachedWorld(), nullptr);
    EXPECT_EQ(Engine::AssetDatabase::Current(), nullptr);
    Engine::AssetDatabase::SetCurrent(&secondAssets);

    Camera& secondCamera = second->CreateGameObject("Second camera").AddComponent<Camera>();
    RenderTexture& temporary = RenderTexture::GetTemporary(16, 16);
    auto secondPhysics = std::make_unique<Engine::PhysicsWorld>(*second);
    EXPECT_EQ(Camera::Main(), &secondCamera);
    EXPECT_EQ(Engine::RenderPipeline::AttachedWorld(), second.get());
    EXPECT_EQ(Engine::PhysicsWorld::Current(), secondPhysics.get());
    // The temporary is listed although the test never calls Create on it, and outlived stays in
    // the list of the context where Create was called.
    EXPECT_EQ(second->Context().Render().Created, std::vector<RenderTexture*>{&temporary});
    EXPECT_EQ(first.Context().Render().Created, std::vector<RenderTexture*>{&outlived});
    EXPECT_EQ(first.Context().Render().EnabledCameras, std::vector<Camera*>{&firstCamera});
    EXPECT_EQ(first.Context().PhysicsWorlds(), std::vector<Engine::PhysicsWorld*>{&firstPhysics});
    second->Step();
    EXPECT_EQ(second->Context().Render().Pipeline.Frames, 1u);
    EXPECT_EQ(first.Context().Render().Pipeline.Frames, 0u);

    RenderTexture::ReleaseTemporary(temporary);
    // Built on *second, so it ends before that world does.
    secondPhysics.reset();
    second.reset();
    // The first world's run is as it was left.
    EXPECT_EQ(&Engine::EngineContext::Current(), &first.Context());
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Camera::Main(), &firstCamera);
    EXPECT_EQ(&Engine::Graphics::Device(), &firstDevice);
    EXPECT_EQ(Engine::PhysicsWorld::Current(), &firstPhysics);
    EXPECT_TRUE(Engine::AudioListener::IsPaused());
    EXPECT_TRUE(outlived.IsCreated());
    EXPECT_EQ(Engine::AssetDatabase::Current(), &firstAssets);
}

TEST(EngineContextTest, ATextureOutlivingItsContextLosesItsImageWhenTheContextEnds) {
    RenderTexture texture(8, 8);
    {
        // A bare context, without a World, is enough for Create; its end must also reset textures
        // that live on, or IsCreated would stay true.
        Engine::EngineContext context;
        ASSERT_TRUE(texture.Create());
    }
    EXPECT_FALSE(texture.IsCreated());
    EXPECT_EQ(Engine::EngineContext::TryCurrent(), nullptr);
}

TEST(EngineContextTest, ContextsEndedOutOfOrderLeaveTheOthersCurrentInTurn) {
    auto outer = std::make_unique<Engine::EngineContext>();
    auto middle = std::make_unique<Engine::EngineContext>();
    Engine::EngineContext inner;
    // Ending a context that is not current must change nothing. With outer, middle and inner made
    // in that order, inner stays current when middle goes, is current again after innermost, and
    // stays so when outer goes.
    middle.reset();
    EXPECT_EQ(&Engine::EngineContext::Current(), &inner);
    {
        Engine::EngineContext innermost;
        EXPECT_EQ(&Engine::EngineContext::Current(), &innermost);
    }
    EXPECT_EQ(&Engine::EngineContext::Current(), &inner);
    outer.reset();
    EXPECT_EQ(&Engine::EngineContext::Current(), &inner);
}

TEST(EngineContextTest, WithNoContextTheFacadesSaySo) {
    // Asserted because the lines below depend on it: a context left over from another test could
    // let Width and Create succeed. Without one, Width throws, Main returns null and Create
    // returns false.
    ASSERT_EQ(Engine::EngineContext::TryCurrent(), nullptr);
    EXPECT_THROW(Screen::Width(), std::logic_error);
    EXPECT_EQ(Camera::Main(), nullptr);
    RenderTexture texture(8, 8);
    EXPECT_FALSE(texture.Create());
}

} // namespace
