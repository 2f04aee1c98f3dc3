/*
 * Checks that a component class keeps one registered instance: the first to awake holds the place,
 * a later one is refused with a logged error, and destroying the holder empties it. Destruction is
 * deferred, so the tests call Step before they look at its result.
 */
#include "core/SingletonBehaviour.hpp"

#include "harness/WorldFixture.hpp"

namespace {

class Manager final : public Core::SingletonBehaviour<Manager> {
    BUSBAY_COMPONENT(Manager)
public:
    bool OwnAwakeRan = false;

protected:
    void Awake() override {
        SingletonBehaviour::Awake();
        // Set after the base call, so it also shows that the base returns normally for a refused
        // duplicate.
        OwnAwakeRan = true;
    }
};

using SingletonBehaviourTest = Testing::WorldFixture;

TEST_F(SingletonBehaviourTest, FirstComponentIsTheInstance) {
    auto& first = world.CreateGameObject("GameManager").AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), &first);
}

TEST_F(SingletonBehaviourTest, SecondInstanceIsRefusedAndItsObjectDestroyedAtTheEndOfTheFrame) {
    auto& first = world.CreateGameObject("GameManager").AddComponent<Manager>();
    auto& secondObject = world.CreateGameObject("Intruder");
    auto& second = secondObject.AddComponent<Manager>();

    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"Second instance Intruder of class Manager was destroed"}));
    EXPECT_TRUE(second.OwnAwakeRan) << "the derived creation code still runs";
    // A Ref turns false once its object is gone, while the plain reference secondObject must not
    // be used after Step.
    Engine::Ref<Engine::GameObject> intruder(secondObject);
    EXPECT_TRUE(intruder) << "destruction waits for the end of the frame";
    Step();
    EXPECT_FALSE(intruder);
    EXPECT_EQ(Manager::Instance(), &first);
}

TEST_F(SingletonBehaviourTest, InstanceIsNoneOnceTheRegisteredComponentIsDestroyed) {
    auto& object = world.CreateGameObject("GameManager");
    object.AddComponent<Manager>();
    Engine::Destroy(object);
    Step();
    EXPECT_EQ(Manager::Instance(), nullptr);
}

} // namespace
