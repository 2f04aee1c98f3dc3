/*
 * Tests how services are started, watched and disposed by the initializer that sits on their
 * common root object. Fake services write their starts and disposals to a shared call list and can
 * be told to be slow or to throw. Ending the construction of the root starts the services, later
 * steps check for readiness, and destroying the root disposes them. The ready flag and its event
 * are static, so tests must account for state that outlives an object.
 */
#include "core/ServiceInitializer.hpp"

#include "harness/WorldFixture.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneManager.hpp"

#include <stdexcept>

namespace {

using Core::ServiceInitializer;

// Global because services are created by type through AddComponent, without a chance to pass the
// list in. It is set while a fixture exists and null otherwise.
std::vector<std::string>* g_calls = nullptr;

class FakeService : public Core::ServiceBase {
    BUSBAY_COMPONENT(FakeService)
public:
    std::string Label = "S";
    bool ReadyAtInit = true;
    bool FailInit = false;
    bool FailDispose = false;
    bool Ready = false;

    bool IsServiceInitialized() const override { return Ready; }
    void InitializeService() override {
        // Recorded before the possible throw, so a failed start still appears in the list.
        g_calls->push_back(Label + ":init");
        if (FailInit) {
            throw std::runtime_error("disk on fire");
        }
        // Not reached when the start fails, so such a service never becomes ready by itself.
        Ready = ReadyAtInit;
    }
    void DisposeService() override {
        g_calls->push_back(Label + ":dispose");
        if (FailDispose) {
            throw std::runtime_error("won't stop");
        }
        ServiceBase::DisposeService();
    }

protected:
    void SetServiceInitialized(bool initialized) override { Ready = initialized; }
};

// A second type, so that two services on one object can be told apart by class.
class OtherService final : public FakeService {
    BUSBAY_COMPONENT(OtherService)
};

struct Listener {
    int Calls = 0;
    void OnReady() { ++Calls; }
};

class ServiceInitializerTest : public Testing::WorldFixture {
protected:
    ServiceInitializerTest() { g_calls = &calls; }
    ~ServiceInitializerTest() override {
        // Shutting down destroys services that may still record their disposal, so the pointer is
        // cleared afterwards.
        world.Shutdown();
        g_calls = nullptr;
    }

    /// Builds the services object the way a template instance is built: every component exists
    /// before the first one is awoken.
    Engine::GameObject& BeginServices() { return world.BeginConstruction("Services"); }

    std::vector<std::string> calls;
};

TEST_F(ServiceInitializerTest, NoServicesReportsReadyAtTheFirstCheck) {
    auto& root = BeginServices();
    root.AddComponent<ServiceInitializer>();
    world.EndConstruction(root);
    // Even with nothing to wait for, readiness is not reported during construction but by the
    // check in the first step.
    EXPECT_FALSE(ServiceInitializer::AreServicesInitialized());
    Step();
    EXPECT_TRUE(ServiceInitializer::AreServicesInitialized());
}

TEST_F(ServiceInitializerTest, StartsServicesInHierarchyOrderSkippingInactiveObjects) {
    auto& root = BeginServices();
    root.AddComponent<ServiceInitializer>();
    root.AddComponent<FakeService>().Label = "root";
    auto& a = world.CreateGameObject("A", &root.GetTransform());
    a.AddComponent<FakeService>().Label = "a";
    auto& a1 = world.CreateGameObject("A1", &a.GetTransform());
    a1.AddComponent<FakeService>().Label = "a1";
    auto& b = world.CreateGameObject("B", &root.GetTransform());
    b.AddComponent<FakeService>().Label = "b";
    auto& hidden = world.CreateGameObject("Hidden", &root.GetTransform());
    hidden.AddComponent<FakeService>().Label = "hidden";
    // Switched off before construction ends, so the service is already inactive when the others
    // are started.
    hidden.SetActive(false);
    world.EndConstruction(root);

    // Parents come before children and a whole branch before the next sibling: a1, below a, starts
    // before b.
    EXPECT_EQ(calls, (std::vector<std::string>{"root:init", "a:init", "a1:init", "b:init"}));
    EXPECT_EQ(root.GetComponent<ServiceInitializer>()->Services().size(), 4u);
}

TEST_F(ServiceInitializerTest, WaitsForAServiceThatBecomesReadyLater) {
    auto& root = BeginServices();
    root.AddComponent<ServiceInitializer>();
    auto& slow = root.AddComponent<FakeService>();
    slow.ReadyAtInit = false;
    world.EndConstruction(root);
    Listener listener;
    ServiceInitializer::ServicesInitialized.Subscribe(&listener, &Listener::OnReady);

    Step(3);
    EXPECT_FALSE(ServiceInitializer::AreServicesInitialized());
    // The service is ready from here on, but the flag is stored and not computed when asked for.
    slow.Ready = true;
    EXPECT_FALSE(ServiceInitializer::AreServicesInitialized()) << "only the frame's check sets the flag";
    Step();
    EXPECT_TRUE(ServiceInitializer::AreServicesInitialized());
    EXPECT_EQ(listener.Calls, 1);
    // The event is raised once when the flag is set, not on each frame in which the services are
    // ready.
    Step(3);
    EXPECT_EQ(listener.Calls, 1);
    // The event is static and the listener is local, so it must be removed before the test
    // returns.
    ServiceInitializer::ServicesInitialized.Unsubscribe(&listener, &Listener::OnReady);
}

TEST_F(ServiceInitializerTest, AFailedStartIsLoggedAndTheNextServiceStillStarts) {
    auto& root = BeginServices();
    root.AddComponent<ServiceInitializer>();
    auto& broken = root.AddComponent<FakeService>();
    broken.Label = "first";
    broken.FailInit = true;
    root.AddComponent<OtherService>().Label = "second";
    world.EndConstruction(root);

    EXPECT_EQ(calls, (std::vector<std::string>{"first:init", "second:init"}));
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"Failed to init service FakeService. Reason: disk on fire"}));
    // The failed service stays unready, and one such service holds back the flag for good,
    // although the other one started.
    Step(30);
    EXPECT_FALSE(ServiceInitializer::AreServicesInitialized());
}

TEST_F(ServiceInitializerTest, SurvivesSceneLoads) {
    world.Scenes().SetBuildList({"Startup", "Menu"});
    auto& root = BeginServices();
    root.AddComponent<ServiceInitializer>();
    world.EndConstruction(root);
    Engine::Ref<Engine::GameObject> services(root);
    world.Scenes().LoadScene(1);
    Step(2);
    // Stops the test if the object was destroyed with its scene, since the next line dereferences
    // it.
    ASSERT_TRUE(services);
    // The object has been moved to the persistent scene, which is how it outlasts the load.
    EXPECT_EQ(services->GetScene(), &world.PersistentScene());
    EXPECT_TRUE(ServiceInitializer::AreServicesInitialized());
}

TEST_F(ServiceInitializerTest, DestructionClearsTheFlagDropsListenersAndDisposesEveryServiceSilently) {
    auto& root = BeginServices();
    root.AddComponent<ServiceInitializer>();
    auto& first = root.AddComponent<FakeService>();
    first.Label = "first";
    // Throws on the first disposal, to show that the second service is still disposed.
    first.FailDispose = true;
    root.AddComponent<OtherService>().Label = "second";
    world.EndConstruction(root);
    Listener listener;
    ServiceInitializer::ServicesInitialized.Subscribe(&listener, &Listener::OnReady);
    Step();
    ASSERT_TRUE(ServiceInitializer::AreServicesInitialized());
    EXPECT_EQ(listener.Calls, 1);
    // Drops earlier output, so the lines and calls checked below come from the destruction.
    log.Clear();
    calls.clear();

    Engine::Destroy(root);
    // The step lets the requested destruction take effect.
    Step();
    EXPECT_FALSE(ServiceInitializer::AreServicesInitialized());
    EXPECT_EQ(calls, (std::vector<std::string>{"first:dispose", "second:dispose"}));
    // The exception from the first service is swallowed without a log line, unlike a failed start.
    EXPECT_TRUE(log.Lines().empty());

    // A later services object that becomes ready never reaches the dropped listener.
    auto& again = BeginServices();
    again.AddComponent<ServiceInitializer>();
    world.EndConstruction(again);
    Step();
    EXPECT_TRUE(ServiceInitializer::AreServicesInitialized());
    // Still the one call from before the destruction. The listener was never unsubscribed by hand,
    // so the initializer must have dropped it.
    EXPECT_EQ(listener.Calls, 1);
}

} // namespace
