#pragma once

#include "progress/replays/ReplayFile.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Data {

/// The replays kept in the data folder: one file per level and bus,
/// `<data>/replays/<level>.bus<N>.txt`, the best win of that bus there. Files are written
/// whole or not at all (a temporary file in the folder, synced, then renamed over the old one),
/// mode 0600; the folder is made with mode 0700.
class ReplayStore {
public:
    explicit ReplayStore(std::filesystem::path dataDir);

    std::filesystem::path Folder() const { return _dataDir / "replays"; }
    /// Where the replay of `level` (a file-safe id) and `bus` is kept.
    std::filesystem::path FileFor(const std::string& level, int bus) const;

    /// The kept replay of `level` and `bus`; none when there is none or it is not a good replay.
    std::optional<Replay> Kept(const std::string& level, int bus) const;
    /// Whether a win of `seconds` should replace the kept replay: there is none (or it can't be
    /// read), or the win is faster (BeatsKeptRun, the ghost's rule too).
    bool IsBetter(const std::string& level, int bus, double seconds) const;

    /// Keeps `text` as the replay of `level` and `bus`, replacing the old one in one rename; an
    /// old file that is not a good replay of them is first moved aside to `FILE.bad-<UTC time>`
    /// (Engine::MoveAside, the run's clock: never replacing a file). Empty when done, else the reason.
    std::string Write(const std::string& level, int bus, const std::string& text) const;

    struct Entry {
        std::filesystem::path File;
        /// The replay read, or why it can't be.
        std::optional<Replay> Read;
        std::string Problem;
    };
    /// The replay files in the folder, by name (none when there is no folder).
    std::vector<Entry> List() const;
    /// Removes every kept replay (and temporary files left by a write cut short), then the
    /// folder when it is empty. Empty when done, else the reason; `removed` counts the replays.
    std::string RemoveAll(int& removed) const;

private:
    std::filesystem::path _dataDir;
};

} // namespace Data
