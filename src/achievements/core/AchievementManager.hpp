#pragma once

#include "platform/di/IDisposable.hpp"
#include "platform/di/IInitializable.hpp"
#include "platform/di/ITickable.hpp"
#include "progress/saving/UnreadableSave.hpp"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class DiContainer;
} // namespace Engine

namespace Achievements::Core {

class AchievementBase;

/// Restores every achievement at start-up from the preference key "achievements", advances the
/// per-frame ones each frame while the application has focus, and writes all of them back as one
/// compact JSON document at disposal (the orderly end of the run): progress of a run that ends
/// otherwise is not written. A service of the application's container. Main thread only.
///
/// The document: `{"Data":[{"Id":"<id>","Data":"<record>"},...]}`, one entry per achievement
/// in array order, each record the compact JSON of AchievementBase::BaseSerializableData held as
/// a JSON string. Unreadable stored text counts as no entries; entries of unknown ids are dropped
/// at the next write. Injected: the achievements (`std::vector<AchievementBase*>`).
class AchievementManager final : public Engine::IInitializable,
                                 public Engine::ITickable,
                                 public Engine::IDisposable {
public:
    static constexpr const char* PP_KEY = "achievements";

    /// One saved entry.
    struct AchievementData {
        std::string Id;
        std::optional<std::string> Data;
    };
    /// The saved document.
    struct AchievementDataList {
        std::vector<AchievementData> Data;

        std::string ToJson() const;
        /// The entries of `text`; none when it is not such a document. Entries that are not
        /// objects with a string `Id` are skipped.
        /// What of `text` could be read; `whole` (if given) says whether all of it could.
        static AchievementDataList FromJson(const std::string& text, bool* whole = nullptr);
    };

    void Inject(const Engine::DiContainer& container);

    /// Restores the achievements in order. An error of an achievement's restore ends the
    /// start-up there: the achievements after it stay unrestored.
    void Initialize() override;
    /// The per-frame work of every achievement in progress, while the application has focus.
    void Tick() override;
    /// Writes every achievement back and puts them away. An achievement that start-up did not
    /// restore is written with the entry it was saved with, so a failed start loses nothing.
    void Dispose() override;

    const std::vector<AchievementBase*>& Achievements() const { return *_achievements; }

private:
    const std::vector<AchievementBase*>* _achievements = nullptr;
    /// What start-up read, and how many achievements it restored.
    AchievementDataList _saved;
    /// A stored document that could not be read whole, kept aside before it is written over.
    Services::DataSaving::UnreadableSave _unreadable{"achievements"};
    std::size_t _restored = 0;
    bool _started = false;
};

} // namespace Achievements::Core
