/*
 * Keeps one replay file per level and bus in a folder, and lists or removes them. Kept is the
 * central check: IsBetter compares a new time with what it returns, and Write asks it whether an
 * existing file may be replaced or must be moved aside first. Nothing is cached, so each call
 * looks at the disk again. Write and RemoveAll report failure as a text, with an empty one for
 * success.
 */
#include "progress/replays/ReplayStore.hpp"

#include "platform/engine/Clock.hpp"
#include "platform/engine/World.hpp"
#include "platform/prefs/AsideFile.hpp"
#include "platform/prefs/PreferenceStore.hpp"
#include "progress/RunTime.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Data {
namespace {

constexpr std::string_view SUFFIX = ".txt";
/// What a write cut short leaves beside a replay (the store's temporary file).
constexpr std::string_view TEMP_SUFFIX = ".txt.tmp";

// Judges by name alone: `city.bus0.txt` passes, while `city.bus0.txt.tmp` and a file moved aside
// as `city.bus0.txt.bad-...` don't, because they no longer end in the suffix.
bool IsReplayName(const std::string& name) {
    return name.size() > SUFFIX.size() && name.ends_with(SUFFIX) && name.find(".bus") != std::string::npos &&
           !name.starts_with('.');
}

std::string Errno(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

} // namespace

ReplayStore::ReplayStore(std::filesystem::path dataDir)
    : _dataDir(std::move(dataDir)) {}

// Level `city` and bus 2 give `replays/city.bus2.txt`. The id isn't checked here; Kept and Write
// do that before they call.
std::filesystem::path ReplayStore::FileFor(const std::string& level, int bus) const {
    return Folder() / (level + ".bus" + std::to_string(bus) + std::string(SUFFIX));
}

std::optional<Replay> ReplayStore::Kept(const std::string& level, int bus) const {
    if (!IsFileSafeLevelId(level)) {
        return std::nullopt;
    }
    try {
        Replay replay = LoadReplay(FileFor(level, bus));
        // The header has to agree with the file's name, so a replay copied under another level's
        // or bus's name doesn't count as kept.
        if (replay.Header.Level != level || replay.Header.Bus != bus) {
            return std::nullopt;
        }
        return replay;
    } catch (const ReplayError&) {
        return std::nullopt;
    }
}

bool ReplayStore::IsBetter(const std::string& level, int bus, double seconds) const {
    const std::optional<Replay> kept = Kept(level, bus);
    return BeatsKeptRun(seconds, kept ? std::optional<double>(kept->Header.Time) : std::nullopt);
}

std::string ReplayStore::Write(const std::string& level, int bus, const std::string& text) const {
    if (!IsFileSafeLevelId(level)) {
        return "the level id '" + level + "' can't name a file";
    }
    const std::filesystem::path folder = Folder();
    // The umask can take bits away from mkdir's mode, so chmod sets it again, but only on a folder
    // just made; an existing one keeps its mode. Missing parent folders aren't created.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700);
    } else if (errno != EEXIST) {
        return Errno(folder.c_str(), errno);
    }
    const std::filesystem::path file = FileFor(level, bus);
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link also counts as an existing file
    // and is moved aside.
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec)) && !Kept(level, bus)) {
        // What can't be read is the player's still: kept aside, as the damaged save is.
        const Engine::World* world = Engine::World::TryCurrent();
        const auto now = world ? world->Clock().UtcNow() : std::chrono::system_clock::now();
        // If moving aside fails, Write stops here, before the old file could be replaced.
        if (const Engine::AsideFile kept = Engine::MoveAside(file, now); !kept) {
            return kept.Problem;
        }
    }
    // Written whole or not at all, synced, mode 0600, as the preferences are.
    if (std::string problem = Engine::PreferenceStore::ReplaceFile(file, text); !problem.empty()) {
        return file.string() + ": " + problem;
    }
    return {};
}

std::vector<ReplayStore::Entry> ReplayStore::List() const {
    std::vector<Entry> entries;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(Folder(), ec)) {
        const std::string name = item.path().filename().string();
        if (!IsReplayName(name)) {
            continue;
        }
        Entry entry{item.path(), std::nullopt, {}};
        try {
            entry.Read = LoadReplay(item.path());
        } catch (const ReplayError& e) {
            entry.Problem = e.what();
        }
        entries.push_back(std::move(entry));
    }
    // Directory order is unspecified, so sorting is what makes the list stable.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.File < b.File; });
    return entries;
}

std::string ReplayStore::RemoveAll(int& removed) const {
    removed = 0;
    std::error_code ec;
    const std::filesystem::path folder = Folder();
    if (!std::filesystem::exists(folder, ec)) {
        return {};
    }
    // The names are gathered first and deleted afterwards, so the folder doesn't change under the
    // iterator, and a failed listing returns before any file is gone.
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        if (IsReplayName(name) || name.ends_with(TEMP_SUFFIX)) {
            files.push_back(item.path());
        }
    }
    if (ec) {
        return folder.string() + ": " + ec.message();
    }
    for (const std::filesystem::path& file : files) {
        if (::unlink(file.c_str()) != 0) {
            return Errno(file.c_str(), errno);
        }
        // Temporary files are deleted but not counted. When an unlink fails, the count holds the
        // replays removed up to then.
        removed += IsReplayName(file.filename().string()) ? 1 : 0;
    }
    // A folder that still holds files of the player's own is left.
    ::rmdir(folder.c_str());
    return {};
}

} // namespace Data
