/*
 * Measures when the loader starts loading the menu, in frames counted from the first step. The
 * fixture supplies a minimum load time through injected settings and one service whose readiness
 * the test controls. The load must wait for whichever comes later, the minimum time or the
 * service.
 */
#include "core/GameLoader.hpp"

#include "core/GameSettings.hpp"
#include "core/ServiceBase.hpp"
#include "core/ServiceInitializer.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneManager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

/// A service that reports ready once told to.
class ReadyWhenTold final : public Core::ServiceBase {
    BUSBAY_COMPONENT(ReadyWhenTold)
public:
    // Set straight from the test; initializing the service leaves it unchanged, so it stays false
    // until told.
    bool Ready = false;
    bool IsServiceInitialized() const override { return Ready; }
    void InitializeService() override {}

protected:
    void SetServiceInitialized(bool initialized) override { Ready = initialized; }
};

class GameLoaderTest : public Testing::WorldFixture {
protected:
    GameLoaderTest() {
        nlohmann::json fields = {{"_minGameLoadTime", 1.0}};
        // The minimum is one second. The settings are filled and bound before the loader is built,
        // since the injector draws on this container.
        settings.LoadFields(Engine::JsonFields(fields, "settings/game.json"));
        container.BindInstance(settings);
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });
        world.Scenes().SetBuildList({"Startup", "Menu"});
        world.Scenes().SetSceneBuilder([](Engine::World&, Engine::Scene&) {});

        auto& services = world.BeginConstruction("Services");
        services.AddComponent<Core::ServiceInitializer>();
        service = &services.AddComponent<ReadyWhenTold>();
        world.EndConstruction(services);
        auto& loader = world.BeginConstruction("Loader");
        loader.AddComponent<Core::GameLoader>();
        world.EndConstruction(loader);
    }
    // The settings and the container are destroyed before the inherited world, so the world is
    // shut down here while they still exist.
    ~GameLoaderTest() override { world.Shutdown(); }

    Settings::GameSettings settings;
    Engine::DiContainer container;
    ReadyWhenTold* service = nullptr;
};

// Both times are in seconds. LoadsAt is the larger of ReadyAt and the minimum of 1.
struct LoadCase {
    double ReadyAt;
    double LoadsAt;
};

class GameLoaderTimingTest : public GameLoaderTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(GameLoaderTimingTest, TheMenuLoadsNoEarlierThanTheMinimumTimeAndNeverBeforeTheServicesAreReady) {
    const LoadCase& c = GetParam();
    // Rounds, because the division can land just below a whole number and a plain cast would then
    // lose a frame.
    int readyFrame = static_cast<int>(std::lround(c.ReadyAt / FRAME));
    int frame = 0;
    while (!world.Scenes().IsLoading() && frame < 600) {
        // Set before the step, so the frame with number readyFrame is the first to see the service
        // ready.
        service->Ready = frame >= readyFrame;
        Step();
        ++frame;
    }
    EXPECT_NEAR(frame * FRAME, c.LoadsAt, 2 * FRAME);
    EXPECT_GE(frame, readyFrame);
    // Lets the load that has begun finish, so the menu is the active scene.
    Step(2);
    EXPECT_EQ(world.Scenes().ActiveBuildIndex(), 1);
}

// Ready after 0.2 s with a minimum of 1 s: the menu starts loading 0.8 s later. Ready after
// 3 s: at once.
INSTANTIATE_TEST_SUITE_P(ServicesReady, GameLoaderTimingTest,
                         ::testing::Values(LoadCase{0.2, 1.0}, LoadCase{3.0, 3.0}));

} // namespace
