#include "app/ScriptHost.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/prefs/PreferenceStore.hpp"

namespace App {

ScriptHost::ScriptHost(Engine::World& world, Engine::InputState& input, Engine::PreferenceStore& prefs)
    : _world(world)
    , _input(input)
    , _prefs(prefs) {
    _logSink =
        Engine::Log::AddSink([this](Engine::LogLevel, std::string_view text) { _log.emplace_back(text); });
}

ScriptHost::~ScriptHost() {
    Engine::Log::RemoveSink(_logSink);
}

void ScriptHost::KeyDown(Engine::Key key) {
    _input.KeyDown(key);
}

void ScriptHost::KeyUp(Engine::Key key) {
    _input.KeyUp(key);
}

void ScriptHost::Focus(bool focused) {
    _world.SetFocus(focused);
    if (!focused) {
        // The player may close the game from outside while it is in the background: what it
        // holds in memory must be on disk by then.
        _prefs.Flush();
    }
}

void ScriptHost::Quit() {
    _world.RequestQuit();
}

bool ScriptHost::HasSceneLoaded(int buildIndex) const {
    return !_world.Scenes().IsLoading() && _world.Scenes().ActiveBuildIndex() == buildIndex;
}

bool ScriptHost::HasLogged(std::string_view text) const {
    for (const auto& line : _log) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void ScriptHost::Pointer(const std::string& path, const char* what) {
    // Screens arrive later; until then a pointer action finds nothing to act on.
    Engine::Log::Error(std::string("script: can't ") + what + " '" + path + "': no such UI object");
}

} // namespace App
