/*
 * Checks when a scene load takes effect, which objects it destroys or spares, and which requests
 * it refuses. The scene builder, the probes on the objects and the SceneLoaded handler all write
 * to one shared call log, so the order of its entries is the order in which the engine did the
 * work. A test asks for a load, advances the world with Frames, then compares what Take returns.
 * Since Take also empties the log, each comparison covers just the frames run since the previous
 * Take.
 */
#include "platform/engine/SceneManager.hpp"

#include "platform/engine/Scene.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"

#include "platform/engine/EngineFixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace EngineTest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Build list Start, Menu, Level; each scene holds one root named after it, with a probe.
class SceneManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        // Positions in this list are the build indices the tests use: Start is 0, Menu is 1 and
        // Level is 2.
        Scenes().SetBuildList({"Start", "Menu", "Level"});
        Scenes().SetSceneBuilder([this](Engine::World& w, Engine::Scene& scene) {
            // Logged before the root exists, so "Build:" comes ahead of the root's own Awake and
            // OnEnable entries.
            calls.push_back("Build:" + scene.Name());
            auto& root = w.BeginConstruction(scene.Name());
            AddProbe(root);
            w.EndConstruction(root);
        });
        // The index is logged rather than the name, so a load of Level ends with "SceneLoaded:2".
        Scenes().SceneLoaded.Add(
            [this](int index) { calls.push_back("SceneLoaded:" + std::to_string(index)); });
    }

    Engine::SceneManager& Scenes() { return world.Scenes(); }

    /// Loads a scene at once and runs its first frame.
    void Load(const std::string& name) {
        Scenes().LoadScene(name);
        // The first frame completes the load at its end, and the second runs the new root's Start
        // and first Update. With one frame, the "Start" hook would still be due and would show up
        // in the caller's log.
        Frames(2);
        Take();
    }
};

TEST_F(SceneManagerTest, LoadSceneByIndexOrNameCompletesAtTheEndOfTheFrameThatAskedForIt) {
    struct Case {
        const char* Name;
        std::function<void(Engine::SceneManager&)> Request;
        int Index;
        const char* Scene;
    };
    const Case cases[] = {
        {"by index", [](Engine::SceneManager& s) { s.LoadScene(2); }, 2, "Level"},
        {"by name", [](Engine::SceneManager& s) { s.LoadScene("Menu"); }, 1, "Menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case replaces the active scene, so every pass has to go back to Start before it can
        // look up the asking probe.
        Load("Start");
        auto* root = world.ActiveScene().Find("Start");
        ASSERT_NE(root, nullptr);
        Probe* asker = root->GetComponent<Probe>();
        // The request is made from inside Update, so the log can show that the rest of the frame
        // still runs on the old scene. The hook goes away with the Start scene at the end of that
        // frame, so it fires once.
        asker->On(Hook::Update, [&] { c.Request(Scenes()); });
        Frames(1);

        EXPECT_EQ(Scenes().ActiveBuildIndex(), c.Index);
        EXPECT_EQ(Scenes().ActiveScene().Name(), c.Scene);
        const std::string s = c.Scene;
        // LateUpdate still belongs to the old scene, although the load was requested in Update.
        // The old root is then disabled and destroyed before the new scene is built, and
        // SceneLoaded comes after the new root is awake and enabled.
        EXPECT_THAT(Take(), ElementsAre("Start:Update", "Start:LateUpdate", "Start:OnDisable",
                                        "Start:OnDestroy", "Build:" + s, s + ":Awake", s + ":OnEnable",
                                        "SceneLoaded:" + std::to_string(c.Index)));
        // Start does not run in the loading frame; it waits for the next one, ahead of the first
        // Update.
        Frames(1);
        EXPECT_THAT(Take(), ElementsAre(s + ":Start", s + ":Update", s + ":LateUpdate"));
    }
}

TEST_F(SceneManagerTest, ObjectsMarkedToSurviveOutliveTheLoadedScene) {
    Load("Start");
    auto& keeper = Make("Keeper");
    auto& keeperChild = Make("KeeperChild", &keeper);
    AddProbe(keeper);
    AddProbe(keeperChild);
    auto& temp = Make("Temp");
    AddProbe(temp);
    // Only the parent is marked. The child has to survive through its place under it, which the
    // later checks on childRef confirm.
    world.DontDestroyOnLoad(keeper);
    Frames(1);
    Take();
    // The refs can be asked whether their object still exists after the load, which the plain C++
    // references cannot.
    Engine::Ref<Engine::GameObject> keeperRef(keeper);
    Engine::Ref<Engine::GameObject> childRef(keeperChild);
    Engine::Ref<Engine::GameObject> tempRef(temp);

    Scenes().LoadScene("Level");
    Frames(1);
    CallLog log = Take();
    // Only the last four entries are compared in order. The entries before them mix the keeper's
    // updates with the teardown of Start and Temp, and are searched one by one below.
    EXPECT_THAT(std::vector<std::string>(log.end() - 4, log.end()),
                ElementsAre("Build:Level", "Level:Awake", "Level:OnEnable", "SceneLoaded:2"));
    EXPECT_NE(std::find(log.begin(), log.end(), "Temp:OnDestroy"), log.end());
    // Survivors must not be switched off and on again by the move, so the absence of OnDisable
    // matters as much as being alive.
    EXPECT_EQ(std::find(log.begin(), log.end(), "Keeper:OnDisable"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "KeeperChild:OnDisable"), log.end());
    EXPECT_FALSE(tempRef.IsAlive());
    // These two are ASSERTs because the lines after them use the plain references, which are valid
    // only while the objects live.
    ASSERT_TRUE(keeperRef.IsAlive());
    ASSERT_TRUE(childRef.IsAlive());
    EXPECT_EQ(keeper.GetScene(), &world.PersistentScene());
    EXPECT_EQ(keeperChild.GetScene(), &world.PersistentScene());

    Frames(1);
    log = Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "Keeper:Update"), log.end());
}

TEST_F(SceneManagerTest, OnlyRootObjectsCanBeMarkedToSurvive) {
    auto& parent = Make("P");
    auto& child = Make("C", &parent);
    // The child would otherwise have to leave its parent's scene while still attached to it, so
    // the call throws instead of moving it.
    EXPECT_THROW(world.DontDestroyOnLoad(child), std::logic_error);
}

TEST_F(SceneManagerTest, ObjectUnparentedFromASurvivingRootStaysInTheSurvivingScene) {
    Load("Start");
    auto& keeper = Make("Keeper");
    auto& popup = Make("Popup", &keeper);
    world.DontDestroyOnLoad(keeper);
    // Popup becomes a root of its own here, after its parent was marked. It must keep the
    // persistent scene rather than fall back to the active one, or the load below would destroy
    // it.
    popup.GetTransform().SetParent(nullptr);
    EXPECT_EQ(popup.GetScene(), &world.PersistentScene());

    Engine::Ref<Engine::GameObject> popupRef(popup);
    Scenes().LoadScene("Level");
    Frames(1);
    EXPECT_TRUE(popupRef.IsAlive());
}

TEST_F(SceneManagerTest, LoadSceneAsyncCompletesAtTheEndOfTheNextFrame) {
    Load("Start");
    std::shared_ptr<Engine::AsyncOperation> operation;
    int completions = 0;
    Probe* asker = world.ActiveScene().Find("Start")->GetComponent<Probe>();
    asker->On(Hook::Update, [&] {
        // Update runs again in the second frame, while the Start scene is still active. Without
        // this check it would request another load and overwrite the operation under test.
        if (!operation) {
            operation = Scenes().LoadSceneAsync("Level");
            operation->Completed.Add([&] { ++completions; });
            EXPECT_FALSE(operation->IsDone());
        }
    });

    Frames(1);
    ASSERT_TRUE(operation);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->Progress(), 0.0f);
    EXPECT_TRUE(Scenes().IsLoading());
    // Index 0 is Start: the old scene stays active for the whole frame that made the request.
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 0);

    Frames(1);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->Progress(), 1.0f);
    // The handler was added after the request had returned, and still it runs exactly once.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Scenes().IsLoading());
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 2);
}

TEST_F(SceneManagerTest, BuildIndicesAndNamesMapBothWays) {
    EXPECT_EQ(Scenes().ActiveBuildIndex(), -1) << "the scene before any load is outside the build list";
    EXPECT_EQ(Scenes().BuildIndexOf("Menu"), 1);
    EXPECT_EQ(Scenes().BuildIndexOf("Nope"), -1);
    Load("Menu");
    EXPECT_EQ(Scenes().ActiveBuildIndex(), 1);
    // The persistent scene has no place in the build list either, so it reports the same -1 as an
    // unknown name.
    EXPECT_EQ(world.PersistentScene().BuildIndex(), -1);
}

TEST_F(SceneManagerTest, ScenesOutsideTheBuildListAreRefused) {
    // Index 3 is one past Level, the last valid index, and -1 is the value BuildIndexOf gives for
    // an unknown name, so passing such a result straight on is refused too.
    const std::function<void(Engine::SceneManager&)> requests[] = {
        [](Engine::SceneManager& s) { s.LoadScene(3); },
        [](Engine::SceneManager& s) { s.LoadScene(-1); },
        [](Engine::SceneManager& s) { s.LoadScene("Nope"); },
        [](Engine::SceneManager& s) { (void)s.LoadSceneAsync(3); },
        [](Engine::SceneManager& s) { (void)s.LoadSceneAsync("Nope"); },
    };
    for (const auto& request : requests) {
        EXPECT_THROW(request(Scenes()), std::out_of_range);
    }
    // A refused request must throw before it registers anything, so no load is left pending.
    EXPECT_FALSE(Scenes().IsLoading());
}

} // namespace
} // namespace EngineTest
