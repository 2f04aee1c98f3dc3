#pragma once

#include "platform/engine/LocalSlots.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/UrlOpening.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace Engine {

class AssetDatabase;
struct AudioContext;
class INetworkStatus;
class Localization;
class PhysicsWorld;
class PreferenceStore;
struct RenderContext;
class UiTheme;
class World;

/// A part of an engine context that a folder above the engine keeps (the render and the sound
/// state): the context owns it and tells it when a world ends.
struct EngineContextPart {
    virtual ~EngineContextPart() = default;
    virtual void WorldEnded(World& world) = 0;
};

/// What one run of the engine keeps beside its objects: the render device, the screen, the
/// cameras, the render textures and the frame's pictures; the sound backend and its pause; the
/// physics worlds; the asset database, the preference store, the localization and the interface
/// theme in use; the log its lines go to. A world either makes its own or is given one
/// (`World::Context()`), so two worlds in one process share nothing. The current context
/// (`Current()`) is the one of the world whose frame runs; outside a frame, the innermost context
/// alive. The static facades (`Log`, `Graphics`, `Screen`, `RenderPipeline`, `Camera::Main`,
/// `AudioListener`, `Input`, `AssetDatabase::Current`, `PreferenceStore::Current`,
/// `Localization::Current`, `UiTheme::Current`) speak for it. Main thread only.
class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    /// The context made last of those still alive; throws std::logic_error when there is none.
    static EngineContext& Current();
    static EngineContext* TryCurrent();

    /// Made on first use (defined with the render and the sound code, which know them).
    RenderContext& Render() const;
    AudioContext& Audio() const;

    /// Every physics world alive in this context, oldest first.
    std::vector<PhysicsWorld*>& PhysicsWorlds() { return _physicsWorlds; }

    /// Not owned; null until the program sets them.
    AssetDatabase* CurrentAssets() const { return _assets; }
    void SetAssets(AssetDatabase* assets) { _assets = assets; }
    PreferenceStore* CurrentPreferences() const { return _preferences; }
    void SetPreferences(PreferenceStore* preferences) { _preferences = preferences; }
    Localization* CurrentLocalization() const { return _localization; }
    void SetLocalization(Localization* localization) { _localization = localization; }
    const UiTheme* CurrentTheme() const { return _theme; }
    void SetTheme(const UiTheme* theme) { _theme = theme; }

    /// The machine's network probe; none (always reachable) unless the program sets one.
    INetworkStatus* Network() const { return _network.get(); }
    void SetNetwork(std::unique_ptr<INetworkStatus> network);
    /// A script's `network on` / `network off`: overrides the probe while set.
    std::optional<bool> NetworkOverride() const { return _networkOverride; }
    void SetNetworkOverride(std::optional<bool> reachable) { _networkOverride = reachable; }
    /// What opens an address outside the game; none (the address is only logged) unless the
    /// program sets one.
    const ProgramLauncher& Launcher() const { return _launcher; }
    void SetLauncher(ProgramLauncher launcher) { _launcher = std::move(launcher); }
    /// The game's assets folder, the only place a `file:` address may lead to.
    const std::filesystem::path& AssetsFolder() const { return _assetsFolder; }
    void SetAssetsFolder(std::filesystem::path folder) { _assetsFolder = std::move(folder); }

    /// Where the lines written while this context is current go (`Log::Info`...): its sinks,
    /// its file, its clock. Made with the context and gone last with it.
    LogBook& Logging() { return _log; }
    const LogBook& Logging() const { return _log; }

    /// What the folders above the engine keep per run (the input a frame reads, scratch
    /// buffers): one object per type, made on first use, gone with the context.
    LocalSlots& Locals() { return _locals; }
    const LocalSlots& Locals() const { return _locals; }

    /// Makes `context` current and gives back the one current before; the world stepping its
    /// frame does this, and restores the one before after.
    static EngineContext* SwapCurrent(EngineContext* context);

    /// Called by a world of this context as it ends: what ran in its frames lets go of it.
    void WorldEnded(World& world);

private:
    EngineContext* _previous = nullptr;
    /// First, so it goes last, after every part that may still write to it.
    LogBook _log;
    mutable std::unique_ptr<EngineContextPart> _render;
    mutable std::unique_ptr<EngineContextPart> _audio;
    std::vector<PhysicsWorld*> _physicsWorlds;
    AssetDatabase* _assets = nullptr;
    PreferenceStore* _preferences = nullptr;
    Localization* _localization = nullptr;
    const UiTheme* _theme = nullptr;
    std::unique_ptr<INetworkStatus> _network;
    std::optional<bool> _networkOverride;
    ProgramLauncher _launcher;
    std::filesystem::path _assetsFolder;
    LocalSlots _locals;
};

} // namespace Engine
