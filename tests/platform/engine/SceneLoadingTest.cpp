/*
 * Loads scenes from JSON files written into a temporary directory and watches what the running and
 * the incoming scene do meanwhile. The fixture connects the asset database, the staged builder and
 * the injector to the world's scene manager, then loads Small as the scene already running. A load
 * only records a request; Step does the work at the end of a frame, and so errors in a scene come
 * out of Step. LoadProbe counts wakings and updates across scenes, which shows when the switch
 * happens.
 */
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/AssetError.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Behaviour.hpp"
#include "platform/engine/SceneManager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Counts what the scene loads do to it: woken, injected before waking, updated.
class LoadProbe final : public Engine::Behaviour {
    BUSBAY_COMPONENT(LoadProbe)
public:
    // The counters are static because probes come from the scene files and belong to different
    // scenes; the fixture sets them back to zero for each test.
    static inline int Awakes = 0;
    static inline int Updates = 0;
    Engine::Ref<Engine::GameObject> Next;
    bool Injected = false;
    bool InjectedBeforeAwake = false;
    int* Bound = nullptr;

    void LoadFields(const Engine::JsonFields& f) override { f.Read("next", Next); }
    void Inject(const Engine::DiContainer& c) override {
        Injected = true;
        Bound = c.TryResolve<int>();
    }

protected:
    void Awake() override {
        ++Awakes;
        // Copies the flag at the moment of waking, so an injection that came later could not pass
        // for an early one.
        InjectedBeforeAwake = Injected;
    }
    void Update() override { ++Updates; }
};

/// A scene's own installer: binds its number for the other components of the scene.
class NumberInstaller final : public Engine::Behaviour, public Engine::IInstaller {
    BUSBAY_COMPONENT(NumberInstaller)
public:
    int Number = 7;
    void InstallBindings(Engine::DiContainer& container) override { container.BindInstance(Number); }
};

} // namespace

// The scene files name component types by these registered names. "Nope" is registered nowhere,
// which is what breaks the Broken scene.
REGISTER_COMPONENT(LoadProbe)
REGISTER_COMPONENT(NumberInstaller)

namespace {

/// Build list Small (one probe), Big (`BIG_OBJECTS` probes, each pointing at the next) and
/// Broken (an unknown component half-way through), built from descriptions in stages.
class SceneLoadingTest : public Testing::WorldFixture {
protected:
    static constexpr int BIG_OBJECTS = 100;

    SceneLoadingTest() {
        // Positions in this list are the build indices: Small is 0, Big is 1, Broken is 2 and
        // Misspelt is 3.
        dir.Write("scenes/build.json", R"({"scenes":["Small","Big","Broken","Misspelt"]})");
        // The unknown key "colour" sits three levels down, so finding it takes a check of nested
        // objects too.
        dir.Write("scenes/Misspelt.json", R"({"objects":[{"name":"A","children":[{"name":"B",
          "children":[{"name":"C","colour":[1,0,0]}]}]}]})");
        dir.Write("scenes/Small.json", R"({"objects":[{"name":"Keeper","components":[{"type":"LoadProbe"}]},
          {"name":"Numbers","components":[{"type":"NumberInstaller"}]}]})");
        std::string big = R"({"objects":[)";
        std::string broken = big;
        for (int i = 0; i < BIG_OBJECTS; ++i) {
            // The remainder closes the chain into a ring: O0 points ahead to O1, which is not
            // built yet at that point, and O99 points back to O0.
            std::string next = "O" + std::to_string((i + 1) % BIG_OBJECTS);
            std::string object = R"({"name":"O)" + std::to_string(i) +
                                 R"(","components":[{"type":"LoadProbe","fields":{"next":")" + next +
                                 R"("}}]})";
            big += (i ? "," : "") + object;
            // Object 50 is replaced by the unknown component, so the load fails with half of the
            // scene already prepared.
            broken += (i ? "," : "") +
                      (i == BIG_OBJECTS / 2 ? R"({"name":"X","components":[{"type":"Nope"}]})" : object);
        }
        dir.Write("scenes/Big.json", big + "]}");
        dir.Write("scenes/Broken.json", broken + "]}");
        world.Scenes().SetBuildList(assets.BuildList());
        world.Scenes().SetStagedSceneBuilder([this](Engine::World& w, Engine::Scene& s) {
            return Engine::ObjectBuilder::BeginScene(w, s, assets, &container);
        });
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });
        world.Scenes().SceneLoaded.Add([this](int index) { loaded.push_back(index); });
        // The previous test's counts are still there, so they are cleared before Small wakes its
        // probe.
        LoadProbe::Awakes = 0;
        LoadProbe::Updates = 0;
        world.Scenes().LoadScene("Small");
        // The requested load completes in this step. Its SceneLoaded entry is then dropped, so a
        // test sees only the loads it starts.
        Step();
        loaded.clear();
    }

    // The directory comes before the asset database, which is built from its path.
    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
    Engine::DiContainer container;
    std::vector<int> loaded;
};

TEST_F(SceneLoadingTest, AnAsynchronousLoadSpreadsOverFramesWithRisingProgressWhileTheOldSceneRuns) {
    auto operation = world.Scenes().LoadSceneAsync("Big");
    std::vector<float> progress;
    int awakesBefore = LoadProbe::Awakes;
    // The second condition ends the loop after 100 frames if the load never completes.
    while (!operation->IsDone() && progress.size() < 100) {
        int updates = LoadProbe::Updates;
        Step();
        progress.push_back(operation->Progress());
        if (!operation->IsDone()) {
            // Small holds one probe, so a frame of the old scene adds exactly one update.
            EXPECT_EQ(LoadProbe::Updates, updates + 1) << "the running scene goes on";
            EXPECT_EQ(LoadProbe::Awakes, awakesBefore) << "nothing of the new scene wakes before the switch";
            EXPECT_EQ(world.Scenes().ActiveBuildIndex(), 0);
        }
    }
    ASSERT_TRUE(operation->IsDone());
    EXPECT_GE(progress.size(), 5u) << "a scene of " << BIG_OBJECTS << " objects takes several frames";
    for (size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GT(progress[i], progress[i - 1]) << "frame " << i;
    }
    EXPECT_GT(progress.front(), 0.0f);
    // The last value but one is still below 1, so full progress appears only in the frame that
    // makes the switch.
    EXPECT_LT(progress[progress.size() - 2], 1.0f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    EXPECT_EQ(loaded, (std::vector<int>{1}));
    Engine::Scene& scene = world.ActiveScene();
    EXPECT_EQ(scene.Name(), "Big");
    // All hundred probes wake in the switch, none of them earlier.
    EXPECT_EQ(LoadProbe::Awakes, awakesBefore + BIG_OBJECTS);
    auto* first = scene.Find("O0")->GetComponent<LoadProbe>();
    EXPECT_TRUE(first->InjectedBeforeAwake);
    // The target stands later in the file than the object naming it, so a reference cannot be
    // settled while its own object is being read.
    EXPECT_EQ(first->Next.Get(), scene.Find("O1"));
    EXPECT_EQ(scene.Find("O99")->GetComponent<LoadProbe>()->Next.Get(), scene.Find("O0"));
}

TEST_F(SceneLoadingTest, WithASliceTimeAnAsynchronousLoadPreparesWhatFitsInItAtTheEndOfAFrame) {
    // Far more than a hundred objects need, on any machine: the whole scene is prepared at once.
    world.Scenes().SetSliceTime(std::chrono::seconds(10));
    auto operation = world.Scenes().LoadSceneAsync("Big");
    int updates = LoadProbe::Updates;
    Step();
    // Without it the same load takes several frames (above).
    ASSERT_TRUE(operation->IsDone());
    EXPECT_EQ(LoadProbe::Updates, updates + 1) << "the old scene ran its frame";
    EXPECT_EQ(world.ActiveScene().Name(), "Big");
    EXPECT_EQ(loaded, (std::vector<int>{1}));
}

TEST_F(SceneLoadingTest, ALoadAtOnceOfTheSameSceneCompletesAtTheEndOfTheFrameThatAskedForIt) {
    // The same hundred objects that take several frames asynchronously are built within one step
    // here.
    world.Scenes().LoadScene("Big");
    Step();
    EXPECT_EQ(world.ActiveScene().Name(), "Big");
    EXPECT_EQ(loaded, (std::vector<int>{1}));
    EXPECT_FALSE(world.Scenes().IsLoading());
}

TEST_F(SceneLoadingTest, ABrokenSceneFailsItsLoadAndLeavesTheRunningSceneInPlace) {
    auto operation = world.Scenes().LoadSceneAsync("Broken");
    bool failed = false;
    // The load is staged, so the failing object is reached only after some frames; the limit of 20
    // keeps a load that never fails from looping for ever.
    for (int frame = 0; frame < 20 && !failed; ++frame) {
        try {
            Step();
        } catch (const Engine::AssetError& e) {
            failed = true;
            EXPECT_NE(std::string(e.what()).find("scenes/Broken.json"), std::string::npos) << e.what();
        }
    }
    ASSERT_TRUE(failed);
    // A failed operation does not count as done, so waiting on IsDone alone would never end; the
    // manager no longer reports a load.
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(world.Scenes().IsLoading());
    EXPECT_EQ(world.ActiveScene().Name(), "Small");
    int updates = LoadProbe::Updates;
    // One more frame shows that Small still updates after the exception has passed through Step.
    Step();
    EXPECT_EQ(LoadProbe::Updates, updates + 1);
    EXPECT_TRUE(loaded.empty());
}

TEST_F(SceneLoadingTest, AMisspeltKeyDeepInTheTreeFailsTheLoadNamingItsPlace) {
    world.Scenes().LoadScene("Misspelt");
    try {
        Step();
        // Reached only if Step throws nothing, which would otherwise let the test pass unnoticed.
        ADD_FAILURE() << "the scene was built";
    } catch (const Engine::AssetError& e) {
        // The pointer gives a position at each level, counted from 0: A in the scene, B in A, C in
        // B, then the key itself.
        EXPECT_EQ(e.Pointer, "/objects/0/children/0/children/0/colour") << e.what();
        EXPECT_NE(std::string(e.what()).find("\"colour\" is not one"), std::string::npos) << e.what();
    }
}

TEST_F(SceneLoadingTest, ASceneInstallerBindsBeforeAnyComponentOfTheSceneIsInjected) {
    // "Keeper" comes before the installer's object and still receives its binding.
    auto* keeper = world.ActiveScene().Find("Keeper")->GetComponent<LoadProbe>();
    ASSERT_NE(keeper->Bound, nullptr);
    // The 7 is the installer's Number, so the binding made by the later object reached the earlier
    // one.
    EXPECT_EQ(*keeper->Bound, 7);
}

} // namespace
