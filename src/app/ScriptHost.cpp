#include "app/ScriptHost.hpp"
#include "platform/adsdk/AdSdk.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/World.hpp"
#include "platform/input/InputScript.hpp"
#include "platform/input/InputState.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"

#include <algorithm>
#include <cstdio>

namespace App {

ScriptHost::ScriptHost(Engine::World& world, Engine::InputState& input, Engine::PreferenceStore& prefs)
    : _world(world)
    , _input(input)
    , _prefs(prefs) {
    // What the game's world logs, for `wait-log`: its own context's lines only.
    _logSink = _world.Context().Logging().AddSink(
        [this](Engine::LogLevel, std::string_view text) { _log.emplace_back(text); });
}

ScriptHost::~ScriptHost() {
    _world.Context().Logging().RemoveSink(_logSink);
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

void ScriptHost::Touch(int fingers) {
    _input.SetTouchCount(fingers);
}

void ScriptHost::Quit() {
    _world.RequestQuit();
}

void ScriptHost::Network(bool reachable) {
    Engine::EngineContext::Current().SetNetworkOverride(reachable);
}

void ScriptHost::CloseAd() {
    if (!_ads || !_ads->IsInterstitialVisible()) {
        Engine::Log::Info("ad close: no interstitial is on screen");
        return;
    }
    if (!_ads->CloseInterstitial()) {
        char text[96];
        std::snprintf(text, sizeof text, "ad close: the interstitial's close button shows in %.1f s",
                      _ads->SecondsUntilClose());
        Engine::Log::Info(text);
    }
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
    std::string_view action = what;
    Engine::UiSystem* ui = Engine::UiSystem::Of(_world);
    if (action == "release") {
        // The finger comes up where it went down, even if its button has gone meanwhile.
        auto finger =
            std::find_if(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.Path == path; });
        if (finger != _fingers.end()) {
            if (ui) {
                ui->Events().TouchUp(finger->Id, finger->Position);
            }
            _fingers.erase(finger);
            return;
        }
    }
    // What the script wrote goes into a message escaped and cut, as every quoted input does.
    const std::string quoted = Engine::QuoteInput(path);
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
    // The pointer goes where a player's mouse or finger would: the centre of the object's
    // rectangle, and the event system takes the press and release from there.
    auto* rect = found.front()->GetComponent<Engine::RectTransform>();
    glm::vec2 centre = rect->ScreenRect().Centre();
    if (action != "release" && _input.TouchCount() > 0) {
        bool held =
            std::any_of(_fingers.begin(), _fingers.end(), [&](const Finger& f) { return f.Path == path; });
        if (action == "press" && held) {
            return;
        }
        if (_fingers.size() >= static_cast<std::size_t>(Engine::InputScript::MAX_TOUCHES)) {
            throw Engine::ScriptActionError("no finger left for " + quoted + ": " +
                                            std::to_string(_fingers.size()) + " are pressing already");
        }
        int id = 1;
        while (std::any_of(_fingers.begin(), _fingers.end(), [id](const Finger& f) { return f.Id == id; })) {
            ++id;
        }
        ui->Events().TouchDown(id, centre);
        if (action == "press") {
            _fingers.push_back({path, id, centre});
        } else {
            ui->Events().TouchUp(id, centre);
        }
        return;
    }
    _input.SetMousePosition(centre);
    if (action != "release") {
        _input.MouseButtonDown(Engine::MouseButton::Left);
    }
    if (action != "press") {
        _input.MouseButtonUp(Engine::MouseButton::Left);
    }
}

} // namespace App
