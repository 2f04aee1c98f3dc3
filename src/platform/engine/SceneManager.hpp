#pragma once

#include "platform/engine/Callbacks.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;
class Scene;

/// A scene load under way. Completes on a later frame, at the end of that frame.
class AsyncOperation {
public:
    bool IsDone() const { return _done; }
    /// 0 until the load completes, then 1.
    float Progress() const { return _done ? 1.0f : 0.0f; }
    /// Called once when the load has completed (after the scene-loaded notification).
    Callbacks<> Completed;

private:
    friend class SceneManager;
    bool _done = false;
};

/// Loads scenes from the build list (build index ↔ scene name). A load replaces the loaded
/// scene: its objects are destroyed, the new scene's objects are built and awoken, and then the
/// scene-loaded notification carries the new build index. Objects that survive scene loads are
/// untouched. A load "at once" completes at the end of the frame that asked for it; an
/// asynchronous one at the end of the next frame.
class SceneManager {
public:
    /// Fills a new scene with its objects (the asset layer reads the scene file).
    using SceneBuilder = std::function<void(World& world, Scene& scene)>;

    explicit SceneManager(World& world)
        : _world(world) {}

    void SetBuildList(std::vector<std::string> sceneNames) { _buildList = std::move(sceneNames); }
    const std::vector<std::string>& BuildList() const { return _buildList; }
    /// The build index of a scene name, or -1.
    int BuildIndexOf(const std::string& name) const;
    void SetSceneBuilder(SceneBuilder builder) { _builder = std::move(builder); }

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

    /// Completes a load that is due (the end of a frame).
    void CompletePending();

private:
    struct Pending {
        int BuildIndex;
        uint64_t DueFrame;
        std::shared_ptr<AsyncOperation> Operation;
    };
    int Check(int buildIndex) const;
    void Complete(const Pending& pending);

    World& _world;
    std::vector<std::string> _buildList;
    SceneBuilder _builder;
    std::deque<Pending> _pending;
};

/// The current world's scene manager.
SceneManager& Scenes();

} // namespace Engine
