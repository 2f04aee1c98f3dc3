#pragma once

#include "achievements/core/AchievementBase.hpp"
#include "achievements/core/AchievementManager.hpp"
#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <memory>
#include <string>
#include <vector>

namespace AchievementsTest {

/// Achievements written as small assets into a temp folder, a preference store beside them,
/// and the manager on a container of its own, started and disposed as a run of the game does.
class AchievementFixture : public Testing::WorldFixture {
protected:
    AchievementFixture() {
        Engine::PreferenceStore::SetCurrent(&prefs);
        Engine::AssetDatabase::SetCurrent(&assets);
    }
    ~AchievementFixture() override {
        container.reset();
        world.Shutdown();
        Engine::PreferenceStore::SetCurrent(nullptr);
        Engine::AssetDatabase::SetCurrent(nullptr);
    }

    /// Writes an achievement asset `a/<id>` of `kind` with extra fields (JSON members without
    /// braces) and appends it to the achievements array.
    template <class T = Achievements::Core::AchievementBase>
    T& Add(const std::string& id, const std::string& kind, const std::string& fields = "") {
        dir.Write("a/" + id + ".json", R"({"type":")" + kind + R"(","fields":{"_id":")" + id +
                                           R"(","_text":"achievement.)" + id + "\"" +
                                           (fields.empty() ? "" : "," + fields) + "}}");
        auto& achievement = assets.Get<T>("a/" + id);
        achievements.push_back(&achievement);
        return achievement;
    }

    /// A new run: a fresh container over the same achievements, started.
    void StartRun() {
        container = std::make_unique<Engine::DiContainer>();
        container->BindInstance(achievements);
        container->BindService<Achievements::Core::AchievementManager>();
        container->Start();
    }
    /// The orderly end of the run.
    void EndRun() { container->Dispose(); }

    /// Frames of the world, each followed by the services' Tick, as the game runs them.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            Step();
            container->Tick();
        }
    }

    std::string Stored() const {
        return prefs.GetString(Achievements::Core::AchievementManager::PP_KEY, "<none>");
    }

    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
    Engine::PreferenceStore prefs{dir.Path() / "prefs.json"};
    std::vector<Achievements::Core::AchievementBase*> achievements;
    std::unique_ptr<Engine::DiContainer> container;
};

} // namespace AchievementsTest
