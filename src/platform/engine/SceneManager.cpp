/*
 * Queues scene loads and carries the front one through its stages at the end of each frame. A load
 * is checked and queued, given an empty scene and a build, prepared in pieces while the old scene
 * stays loaded, and finally switched in. Builders that work in one go are wrapped as a staged
 * build, so both kinds take the same path. The world's active scene decides where new objects
 * land, so the order in which it is changed matters throughout.
 */
#include "platform/engine/SceneManager.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"

#include <chrono>
#include <climits>
#include <stdexcept>

namespace Engine {
namespace {

/// A scene filled by a one-go builder: nothing to prepare, the whole build happens at the switch.
class OneGoBuild final : public SceneBuild {
public:
    OneGoBuild(const SceneManager::SceneBuilder& builder, World& world, Scene& scene)
        : _builder(builder)
        , _world(world)
        , _scene(scene) {}

    bool Prepare(int) override { return true; }
    float Progress() const override { return 0.0f; }
    void Finish() override {
        if (_builder) {
            _builder(_world, _scene);
        }
    }

private:
    // A copy, so replacing the manager's builder during a load doesn't affect the build already
    // begun.
    SceneManager::SceneBuilder _builder;
    World& _world;
    Scene& _scene;
};

} // namespace

SceneManager::SceneManager(World& world)
    : _world(world) {}

SceneManager::~SceneManager() = default;

int SceneManager::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < _buildList.size(); ++i) {
        if (_buildList[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int SceneManager::Check(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(_buildList.size())) {
        throw std::out_of_range("Scene with build index " + std::to_string(buildIndex) +
                                " is not in the build list");
    }
    return buildIndex;
}

// The index is checked before anything is queued, so a bad one throws and leaves the queue as it
// was.
void SceneManager::Enqueue(int buildIndex, bool async, std::shared_ptr<AsyncOperation> operation) {
    Pending pending{
        Check(buildIndex), _world.GetTime().FrameCount, async, std::move(operation), nullptr, nullptr};
    _pending.push_back(std::move(pending));
}

void SceneManager::LoadScene(int buildIndex) {
    // Nobody receives this operation, but preparing and completing write to it without a null
    // check.
    Enqueue(buildIndex, false, std::make_shared<AsyncOperation>());
}

void SceneManager::LoadScene(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        throw std::out_of_range("Scene '" + name + "' is not in the build list");
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto operation = std::make_shared<AsyncOperation>();
    Enqueue(buildIndex, true, operation);
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        throw std::out_of_range("Scene '" + name + "' is not in the build list");
    }
    return LoadSceneAsync(index);
}

int SceneManager::ActiveBuildIndex() const {
    return _world.ActiveScene().BuildIndex();
}
Scene& SceneManager::ActiveScene() const {
    return _world.ActiveScene();
}

void SceneManager::Begin(Pending& pending) {
    pending.NewScene =
        std::make_unique<Scene>(_buildList[static_cast<size_t>(pending.BuildIndex)], pending.BuildIndex);
    if (_stagedBuilder) {
        pending.Build = _stagedBuilder(_world, *pending.NewScene);
    }
    // Also reached when the staged builder returns null. With no one-go builder either, the load
    // still completes, with an empty scene.
    if (!pending.Build) {
        pending.Build = std::make_unique<OneGoBuild>(_builder, _world, *pending.NewScene);
    }
}

void SceneManager::Prepare(Pending& pending, int units) {
    // New root objects go into the scene being prepared, not into the running one.
    Scene* running = _world._activeScene;
    _world._activeScene = pending.NewScene.get();
    try {
        pending.Prepared = pending.Build->Prepare(units);
    } catch (...) {
        // Without this, a failed build would leave the world pointing at a scene that is about to
        // be destroyed.
        _world._activeScene = running;
        throw;
    }
    _world._activeScene = running;
    // Scaled so that a fully prepared load reads 0.9 and only a completed one reads 1; a build
    // half done reads 0.45.
    pending.Operation->_progress = 0.9f * pending.Build->Progress();
}

// Works on the front load only, so at most one scene switch happens per call and later loads wait
// their turn.
void SceneManager::CompletePending() {
    if (_pending.empty()) {
        return;
    }
    Pending& front = _pending.front();
    try {
        if (!front.Build) {
            Begin(front);
        }
        if (!front.Async) {
            while (!front.Prepared) {
                Prepare(front, INT_MAX);
            }
        } else if (!front.Prepared) {
            auto until = std::chrono::steady_clock::now() + _sliceTime;
            // The body runs before the clock is tested, so even a slice time of 0 makes progress
            // each frame.
            do {
                Prepare(front, UNITS_PER_FRAME);
            } while (!front.Prepared && std::chrono::steady_clock::now() < until);
        }
    } catch (...) {
        // The half-built scene goes (its objects never woke); the running one stays.
        _pending.pop_front();
        throw;
    }
    // An asynchronous load never completes in the frame that asked for it.
    if (!front.Prepared || (front.Async && _world.GetTime().FrameCount <= front.AskedFrame)) {
        // A load asked for in frame 10 and prepared at its end stays queued, since 10 <= 10; with
        // the count at 11 it goes through.
        return;
    }
    // Taken off the queue before completing, because callbacks run there: they may ask for further
    // loads, and `IsLoading` no longer counts this one.
    Pending pending = std::move(front);
    _pending.pop_front();
    Complete(pending);
}

// The new scene is made active before `Finish`, so objects created there land in it. `SceneLoaded`
// handlers still see the operation as not done; `Completed` handlers see it done.
void SceneManager::Complete(Pending& pending) {
    _world.UnloadScene(*_world._loadedScene);
    _world._loadedScene = std::move(pending.NewScene);
    _world._activeScene = _world._loadedScene.get();
    pending.Build->Finish();
    SceneLoaded.Invoke(pending.BuildIndex);
    pending.Operation->_done = true;
    pending.Operation->Completed.Invoke();
}

SceneManager& Scenes() {
    return World::Current().Scenes();
}

} // namespace Engine
