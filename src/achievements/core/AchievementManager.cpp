/*
 * Carries achievement progress between the preference store and the achievement objects.
 * Initialize parses the stored document into _saved and hands each achievement the entry with its
 * id, Tick then advances the unfinished ones, and Dispose collects their records and writes the
 * document anew. _started and _restored record how far start-up came, which lets Dispose tell live
 * progress from an achievement that was not reached. Inject belongs before Initialize; without it
 * an empty list stands in.
 */
#include "achievements/core/AchievementManager.hpp"

#include "achievements/core/AchievementBase.hpp"
#include "core/Watching.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/Application.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/prefs/PreferenceStore.hpp"

#include <nlohmann/json.hpp>

namespace Achievements::Core {
namespace {

// Stands in when there is no injected list, so the loops and Achievements() have a vector to
// dereference.
const std::vector<AchievementBase*> NO_ACHIEVEMENTS;

// The first entry wins when an id occurs twice. The result points into the list, so it holds only
// while the list's Data is left unchanged.
const AchievementManager::AchievementData* FindEntry(const AchievementManager::AchievementDataList& list,
                                                     const std::string& id) {
    for (const AchievementManager::AchievementData& entry : list.Data) {
        if (entry.Id == id) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

std::string AchievementManager::AchievementDataList::ToJson() const {
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const AchievementData& entry : Data) {
        nlohmann::ordered_json item;
        item["Id"] = entry.Id;
        // An entry without a record is written as null, which FromJson reads back as nullopt, so
        // it survives the round trip.
        item["Data"] = entry.Data ? nlohmann::ordered_json(*entry.Data) : nlohmann::ordered_json(nullptr);
        entries.push_back(std::move(item));
    }
    nlohmann::ordered_json document;
    document["Data"] = std::move(entries);
    // The indent of -1 gives the compact form. With the replace handler, invalid UTF-8 in an id or
    // record becomes a replacement character; the default handler would throw and the document
    // would not be written.
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AchievementManager::AchievementDataList
AchievementManager::AchievementDataList::FromJson(const std::string& text, bool* whole) {
    AchievementDataList list;
    // Set to false up front, so that both early returns below report the text as not read whole.
    if (whole) {
        *whole = false;
    }
    // With exceptions switched off, text that is not JSON comes back as a discarded value, which
    // the next check catches.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        return list;
    }
    auto data = parsed.find("Data");
    if (data == parsed.end() || !data->is_array()) {
        return list;
    }
    bool all = true;
    for (const nlohmann::json& item : *data) {
        if (!item.is_object()) {
            all = false;
            continue;
        }
        auto id = item.find("Id");
        if (id == item.end() || !id->is_string()) {
            all = false;
            continue;
        }
        AchievementData entry{id->get<std::string>(), std::nullopt};
        if (auto entryData = item.find("Data"); entryData != item.end() && entryData->is_string()) {
            entry.Data = entryData->get<std::string>();
        } else if (entryData != item.end() && !entryData->is_null()) {
            // A missing or null Data is a normal entry without a record. Another type keeps the id
            // but drops the value: {"Id":"a","Data":5} gives entry "a" with nullopt and makes
            // whole false.
            all = false;
        }
        list.Data.push_back(std::move(entry));
    }
    if (whole) {
        *whole = all;
    }
    return list;
}

void AchievementManager::Inject(const Engine::DiContainer& container) {
    const auto* achievements = container.TryResolve<const std::vector<AchievementBase*>>();
    _achievements = achievements ? achievements : &NO_ACHIEVEMENTS;
}

void AchievementManager::Initialize() {
    if (!_achievements) {
        _achievements = &NO_ACHIEVEMENTS;
    }
    Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current();
    // Stays true when there is no preference store, since nothing was read that could be damaged.
    bool whole = true;
    _saved = prefs ? AchievementDataList::FromJson(prefs->GetString(PP_KEY), &whole) : AchievementDataList{};
    // What could not be read counts as never earned, but is not lost: the stored text is kept
    // aside before the first write over it.
    std::string damaged;
    // Gathers the findings into one text joined by "; " and passes the grown text to Remember each
    // time, so findings made before an Init that throws have already been handed over.
    auto noteDamaged = [&](const std::string& what) {
        if (prefs) {
            damaged += (damaged.empty() ? "" : "; ") + what;
            _unreadable.Remember(*prefs, PP_KEY, damaged);
        }
    };
    if (!whole) {
        noteDamaged(_saved.Data.empty() ? "it is not an achievements document"
                                        : "not all of it is an achievements document");
    }
    _restored = 0;
    // Set before the loop, so that a restore that throws still lets Dispose write. If the second
    // of three achievements throws, _restored stays 1: Dispose takes a fresh record from the first
    // and the saved entries for the other two.
    _started = true;
    for (AchievementBase* achievement : *_achievements) {
        const AchievementData* entry = FindEntry(_saved, achievement->GetId());
        if (!achievement->Init(entry ? entry->Data : std::nullopt)) {
            // Init returns false only when it was given a text, so entry and its Data both hold a
            // value here.
            noteDamaged("the entry " + Engine::QuoteInput(entry->Id) + " holds " +
                        Engine::QuoteInput(*entry->Data) +
                        ", which that achievement can't restore, so it starts over");
        }
        // Counts an achievement that starts over as well: its state is valid, and its fresh record
        // is what Dispose should write.
        ++_restored;
    }
    Engine::Log::Info("Achievements initialized");
}

void AchievementManager::Tick() {
    // Time spent watching a replay is no play time of the player's.
    if (!Engine::Application::IsFocused() || !_achievements || !::Core::Watching::RecordsCount()) {
        return;
    }
    for (AchievementBase* achievement : *_achievements) {
        // Asked anew each frame, so an achievement that becomes done gets no further updates.
        if (achievement && !achievement->IsDone()) {
            achievement->Update();
        }
    }
}

void AchievementManager::Dispose() {
    // A run that failed before the achievements were read has nothing of theirs to write; writing
    // would replace the saved progress with starting states.
    if (!_achievements || !_started) {
        return;
    }
    AchievementDataList list;
    for (std::size_t i = 0; i < _achievements->size(); ++i) {
        AchievementBase* achievement = (*_achievements)[i];
        // Comparing the index with _restored works because Initialize walked the same vector in
        // the same order. An unreached achievement without a saved entry falls back to its own
        // GetData.
        const AchievementData* saved = i < _restored ? nullptr : FindEntry(_saved, achievement->GetId());
        list.Data.push_back({achievement->GetId(), saved ? saved->Data : achievement->GetData()});
        achievement->Clear();
    }
    if (Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current()) {
        // The stored text is overwritten only when KeepAside agrees; otherwise it stays as it was
        // and this run's progress is not written.
        if (_unreadable.KeepAside(*prefs)) {
            prefs->SetString(PP_KEY, list.ToJson());
        }
    }
    Engine::Log::Info("Achievements disposed");
}

} // namespace Achievements::Core
