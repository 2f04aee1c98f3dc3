#include "app/ScriptHost.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputState.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"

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
    // What the script wrote goes into a message escaped and cut, as every quoted input does.
    const std::string quoted = Engine::QuoteInput(path);
    Engine::UiSystem* ui = Engine::UiSystem::Of(_world);
    std::vector<Engine::GameObject*> found;
    if (ui) {
        ui->Refresh();
        found = ui->FindByPath(path);
    }
    if (found.empty()) {
        throw Engine::ScriptActionError("no UI object " + quoted);
    }
    if (found.size() > 1) {
        std::string which;
        for (std::size_t i = 0; i < found.size() && i < 3; ++i) {
            which += (i ? ", " : "") + Engine::EscapeInput(found[i]->Path());
        }
        throw Engine::ScriptActionError("UI object " + quoted +
                                        " is ambiguous: " + std::to_string(found.size()) + " match (" +
                                        which + (found.size() > 3 ? ", ..." : "") + ")");
    }
    // The pointer goes where a player's mouse would: the centre of the object's rectangle, and
    // the event system takes the press and release from there as it takes the mouse's.
    auto* rect = found.front()->GetComponent<Engine::RectTransform>();
    _input.SetMousePosition(rect->ScreenRect().Centre());
    std::string_view action = what;
    if (action != "release") {
        _input.MouseButtonDown(Engine::MouseButton::Left);
    }
    if (action != "press") {
        _input.MouseButtonUp(Engine::MouseButton::Left);
    }
}

} // namespace App
