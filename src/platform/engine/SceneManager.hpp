#pragma once

#include "platform/engine/Callbacks.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;
class Scene;

/// A scene load under way. An asynchronous load completes on a later frame, at the end of that
/// frame; a load at once at the end of the frame that asked for it.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    /// Rises from 0 towards 0.9 while the new scene is prepared (its file read, its objects
    /// built); 1 once the scene has loaded.
    float Progress() const { return _done ? 1.0f : _progress; }
    /// Called once when the load has completed (after the scene-loaded notification).
    Callbacks<> Completed;

private:
    friend class SceneManager;
    bool _done = false;
    float _progress = 0.0f;
};

/// A new scene built a piece at a time, so that an asynchronous load spreads its work over
/// frames. Until `Finish`, the objects it makes belong to the new scene but get no lifecycle
/// call: the old scene runs on meanwhile.
class SceneBuild {
public:
    virtual ~SceneBuild() = default;
    /// Does up to `units` more pieces of the work that comes before the switch (reading the
    /// file, creating objects, reading their fields); true once none is left.
    virtual bool Prepare(int units) = 0;
    /// 0 before anything was done .. 1 once `Prepare` has nothing left.
    virtual float Progress() const = 0;
    /// Runs with the new scene active and the old one gone: wires and wakes the objects.
    virtual void Finish() = 0;
};

/// Loads scenes from the build list (build index ↔ scene name). A load replaces the loaded
/// scene: its objects are destroyed, the new scene's objects are woken, and then the
/// scene-loaded notification carries the new build index. Objects that survive scene loads are
/// untouched.
///
/// A load "at once" is built whole and completes at the end of the frame that asked for it. An
/// asynchronous load is prepared a slice at a time at the end of each frame from the one that
/// asked for it (`UNITS_PER_FRAME` pieces a frame, or more while a frame's slice time lasts), while
/// the old scene keeps running, and
/// completes at the end of the first later frame in which its preparation is done. Loads are
/// served one at a time, in the order asked for.
class SceneManager {
public:
    /// Fills a new, active scene with its objects in one go.
    using SceneBuilder = std::function<void(World& world, Scene& scene)>;
    /// Starts the build of a new scene that is prepared in pieces (the asset layer reads the
    /// scene file); the scene is not active yet when this is called.
    using StagedSceneBuilder = std::function<std::unique_ptr<SceneBuild>(World& world, Scene& scene)>;

    /// Pieces of preparation an asynchronous load does at the end of one frame.
    static constexpr int UNITS_PER_FRAME = 32;

    explicit SceneManager(World& world);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void SetBuildList(std::vector<std::string> sceneNames) { _buildList = std::move(sceneNames); }
    const std::vector<std::string>& BuildList() const { return _buildList; }
    /// The build index of a scene name, or -1.
    int BuildIndexOf(const std::string& name) const;
    /// One of the two builders is used; the staged one when both are set.
    void SetSceneBuilder(SceneBuilder builder) { _builder = std::move(builder); }
    void SetStagedSceneBuilder(StagedSceneBuilder builder) { _stagedBuilder = std::move(builder); }
    /// How long, measured on the steady clock, an asynchronous load may go on preparing at the
    /// end of one frame: slices of `UNITS_PER_FRAME` pieces follow each other until it has passed.
    /// 0 (the default) is one slice a frame, as many frames on every machine; a window on the
    /// system clock gives a few milliseconds, so a load takes a few frames instead of a dozen
    /// while what it covers (the loading screen's spinner) still moves each frame.
    void SetSliceTime(std::chrono::microseconds time) { _sliceTime = time; }

    /// Throws std::out_of_range for an index or name outside the build list.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    int ActiveBuildIndex() const;
    Scene& ActiveScene() const;
    bool IsLoading() const { return !_pending.empty(); }

    /// The scene-loaded notification: the build index of the scene that has just loaded.
    Callbacks<int> SceneLoaded;

    /// The end of a frame: prepares the load under way and completes it when it is due. A
    /// build that fails is dropped (the old scene stays when it failed before the switch) and
    /// its error reaches the caller.
    void CompletePending();

private:
    struct Pending {
        int BuildIndex;
        /// The frame that asked for the load.
        uint64_t AskedFrame;
        bool Async;
        std::shared_ptr<AsyncOperation> Operation;
        std::unique_ptr<Scene> NewScene;
        std::unique_ptr<SceneBuild> Build;
        bool Prepared = false;
    };
    int Check(int buildIndex) const;
    void Enqueue(int buildIndex, bool async, std::shared_ptr<AsyncOperation> operation);
    void Begin(Pending& pending);
    void Prepare(Pending& pending, int units);
    void Complete(Pending& pending);

    World& _world;
    std::vector<std::string> _buildList;
    SceneBuilder _builder;
    StagedSceneBuilder _stagedBuilder;
    std::deque<Pending> _pending;
    std::chrono::microseconds _sliceTime{0};
};

/// The current world's scene manager.
SceneManager& Scenes();

} // namespace Engine
