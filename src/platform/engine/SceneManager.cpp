#include "platform/engine/SceneManager.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"

#include <stdexcept>

namespace Engine {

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

void SceneManager::LoadScene(int buildIndex) {
    _pending.push_back({Check(buildIndex), _world.GetTime().FrameCount, std::make_shared<AsyncOperation>()});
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
    _pending.push_back({Check(buildIndex), _world.GetTime().FrameCount + 1, operation});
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

void SceneManager::CompletePending() {
    // One load per frame, in the order asked for.
    if (_pending.empty() || _pending.front().DueFrame > _world.GetTime().FrameCount) {
        return;
    }
    Pending pending = _pending.front();
    _pending.pop_front();
    Complete(pending);
}

void SceneManager::Complete(const Pending& pending) {
    _world.UnloadScene(*_world._loadedScene);
    _world._loadedScene =
        std::make_unique<Scene>(_buildList[static_cast<size_t>(pending.BuildIndex)], pending.BuildIndex);
    _world._activeScene = _world._loadedScene.get();
    if (_builder) {
        _builder(_world, *_world._loadedScene);
    }
    SceneLoaded.Invoke(pending.BuildIndex);
    pending.Operation->_done = true;
    pending.Operation->Completed.Invoke();
}

SceneManager& Scenes() {
    return World::Current().Scenes();
}

} // namespace Engine
