#pragma once

#include "core/ServiceInitializer.hpp"
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/LevelData.hpp"
#include "progress/saving/DataSaver.hpp"

namespace Testing {

/// A world with a preference store in a temp folder and the game's own assets, in which a
/// services object carrying one save backend can be started.
class SaveFixture : public WorldFixture {
protected:
    SaveFixture() {
        Engine::PreferenceStore::SetCurrent(&prefs);
        Engine::AssetDatabase::SetCurrent(&assets);
    }
    ~SaveFixture() override {
        world.Shutdown();
        Engine::PreferenceStore::SetCurrent(nullptr);
        Engine::AssetDatabase::SetCurrent(nullptr);
    }

    /// Starts a services object with the backend, as the template does, and runs a frame.
    template <class Backend>
    Backend& StartStore() {
        auto& root = world.BeginConstruction("Services");
        root.AddComponent<Core::ServiceInitializer>();
        auto& backend = root.AddComponent<Backend>();
        world.EndConstruction(root);
        Step();
        return backend;
    }

    std::string Stored() const { return prefs.GetString("StoredData", ""); }

    TempDir dir;
    Engine::PreferenceStore prefs{dir.Path() / "prefs.json"};
    Engine::AssetDatabase assets{BUSBAY_SOURCE_ASSETS};
};

/// A save key for tests: a key type and a key, as the level records use them.
using TestKey = Data::LevelData::LevelSaveKey;

} // namespace Testing
