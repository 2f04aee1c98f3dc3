#pragma once

#include "platform/input/ScriptPlayer.hpp"

#include <glm/vec2.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class AdSdk;
class InputState;
class PreferenceStore;
class World;
} // namespace Engine

namespace App {

/// What an input script acts on in a running game, headless or in the window: keys go into the
/// input state, focus changes reach the world (and a loss flushes the preferences, as the
/// window's own focus loss does), quit asks the world to end the run, `network on|off` decides
/// whether the internet counts as reachable. Pointer actions press and
/// release the mouse at the centre of the UI object at their path, through the world's UI
/// system as a mouse would; a path that names no active UI object, or more than one, throws
/// ScriptActionError. While fingers are on the touch screen (`touch N`, N above 0) a press or a
/// click is a finger of its own instead, so several buttons can be held at once; a release
/// lifts the finger that a press with the same path put down, or else lets go of the mouse
/// there. `touch N` only sets how many fingers the game counts on the screen. It listens to the log from its
/// creation on, for `wait-log`. Keeps references to all three; they must outlive it.
class ScriptHost final : public Engine::IScriptHost {
public:
    ScriptHost(Engine::World& world, Engine::InputState& input, Engine::PreferenceStore& prefs);
    ~ScriptHost() override;
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    void KeyDown(Engine::Key key) override;
    void KeyUp(Engine::Key key) override;
    void PointerPress(const std::string& path) override { Pointer(path, "press"); }
    void PointerRelease(const std::string& path) override { Pointer(path, "release"); }
    void Click(const std::string& path) override { Pointer(path, "click"); }
    void Focus(bool focused) override;
    void Touch(int fingers) override;
    void Quit() override;
    /// Overrides the platform's network probe for the rest of the run.
    void Network(bool reachable) override;
    /// Closes the interstitial on screen as its close button would; with none, or before its
    /// close button is there, an info line says so and nothing happens.
    void CloseAd() override;
    /// The run's ad SDK, for `ad close`; not owned.
    void SetAds(Engine::AdSdk* ads) { _ads = ads; }
    bool HasSceneLoaded(int buildIndex) const override;
    bool HasLogged(std::string_view text) const override;

private:
    void Pointer(const std::string& path, const char* what);

    /// A finger a script's press holds down, by the path it was pressed with.
    struct Finger {
        std::string Path;
        int Id = 0;
        glm::vec2 Position{0.0f, 0.0f};
    };

    Engine::World& _world;
    Engine::InputState& _input;
    Engine::PreferenceStore& _prefs;
    std::vector<std::string> _log;
    std::vector<Finger> _fingers;
    int _logSink;
    Engine::AdSdk* _ads = nullptr;
};

} // namespace App
