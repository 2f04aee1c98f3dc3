#include "app/ReplayKeeper.hpp"

#include "app/Options.hpp"
#include "core/FloatVariable.hpp"
#include "core/IntVariable.hpp"
#include "core/VariableInstallId.hpp"
#include "gameplay/replay/InputRecorder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "progress/replays/ReplayStore.hpp"

#include <algorithm>
#include <cmath>

namespace App {

ReplayKeeper::ReplayKeeper(Engine::World& world, const Engine::DiContainer& container,
                           std::filesystem::path dataDir, std::filesystem::path assetsDir,
                           std::vector<Data::BusData*> buses, bool keep)
    : _recorder(std::make_unique<Gameplay::InputRecorder>(world))
    , _dataDir(std::move(dataDir))
    , _assetsDir(std::move(assetsDir))
    , _keep(keep) {
    _recorder->SetOnWin([this, &container,
                         buses = std::move(buses)](const Gameplay::InputRecorder::Attempt& attempt) {
        const std::filesystem::path& dataDir = _dataDir;
        if (!_keep) {
            return;
        }
        const auto bus = std::find(buses.begin(), buses.end(), attempt.Bus);
        if (bus == buses.end() || !Data::IsFileSafeLevelId(attempt.Level)) {
            return;
        }
        if (!attempt.KeysOnly) {
            Engine::Log::Info("Replay: this win drove with inputs the keys can't give (a pad's trigger or "
                              "stick between its ends), so it is not kept as a replay");
            return;
        }
        using Variables::VariableInstallId;
        Data::ReplayHeader header;
        header.Level = attempt.Level;
        header.Bus = static_cast<int>(bus - buses.begin());
        header.Build = Data::BuildId();
        header.Phase = attempt.Phase;
        const float time =
            container.Resolve<Variables::FloatVariable>(VariableInstallId::LevelPlayTime).Value();
        header.Time = std::round(static_cast<double>(time) * 1000.0) / 1000.0;
        header.Stars = container.Resolve<Variables::IntVariable>(VariableInstallId::LevelStarsAmount).Value();
        Data::ReplayStore store(dataDir);
        if (!store.IsBetter(header.Level, header.Bus, header.Time)) {
            return;
        }
        const std::string text = Data::ReplayText(header, attempt.Scene, attempt.Changes, attempt.End);
        if (std::string problem = store.Write(header.Level, header.Bus, text); !problem.empty()) {
            Engine::Log::Error("Replay: could not keep the win of " + header.Level + ": " + problem);
            return;
        }
        Engine::Log::Info("Replay: the win of " + header.Level + " with bus " + std::to_string(header.Bus) +
                          " is kept in " + store.FileFor(header.Level, header.Bus).string());
    });
}

ReplayKeeper::~ReplayKeeper() = default;

bool ReplayKeeper::HasReplay(const std::string& level, int bus) const {
    return Data::ReplayStore(_dataDir).Kept(level, bus).has_value();
}

void ReplayKeeper::Watch(const std::string& level, int bus) {
    Data::ReplayStore store(_dataDir);
    const std::string which = level + " with bus " + std::to_string(bus);
    if (!store.Kept(level, bus)) {
        Engine::Log::Info("Replay: there is no replay of " + which + " to watch");
        return;
    }
    const std::vector<std::string> command{ProgramFile(nullptr).string(),
                                           "replay",
                                           store.FileFor(level, bus).string(),
                                           "--data-dir",
                                           _dataDir.string(),
                                           "--assets",
                                           _assetsDir.string()};
    const Engine::EngineContext* context = Engine::EngineContext::TryCurrent();
    if (!context || !context->Launcher()) {
        std::string words;
        for (const std::string& word : command) {
            words += (words.empty() ? "" : " ") + Engine::QuoteInput(word, 1024);
        }
        Engine::Log::Info("Replay: would watch the best run of " + which + ": " + words);
        return;
    }
    if (!context->Launcher()(command)) {
        Engine::Log::Error("Replay: could not start the replay of " + which);
        return;
    }
    Engine::Log::Info("Replay: watching the best run of " + which);
}

} // namespace App
