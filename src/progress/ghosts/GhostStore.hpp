#pragma once

#include "progress/ghosts/GhostTrail.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Data::Ghosts {

/// The ghosts of the player's best runs: one file per level and bus in the `ghosts` folder of
/// the data folder, `ghosts/<level id>.bus<N>.ghost` (e.g. `ghosts/s1-02.bus0.ghost`), keyed by
/// the level's id string and the bus's index in the catalogue only, so any level with an id (a
/// daily lot's `daily-2026-12-25` too) keeps its ghosts the same way. Files are written
/// atomically and synced like the preferences, mode 0600, the folder made with mode 0700.
///
/// Nothing here throws for what is on disk, and nothing here touches the preferences: a ghost
/// that cannot be used is logged and counts as none. Main thread only.
class GhostStore {
public:
    /// The store of the data folder `dataDir` (which need not exist yet).
    explicit GhostStore(std::filesystem::path dataDir);

    /// `<level>.bus<bus>.ghost`, or "" when the id can't name a file (empty, longer than 64
    /// characters, starting with a dot, or holding anything but letters, digits, '.', '_', '-').
    static std::string FileName(const std::string& level, int bus);
    /// The folder's path: `<data-dir>/ghosts`.
    const std::filesystem::path& Folder() const { return _folder; }

    /// The level's ghost for the bus; nullopt when there is none. A file that can't be used
    /// (damaged, of an unknown version, larger than GhostTrail::MAX_FILE_BYTES) is renamed
    /// aside to `<file>.bad-<UTC time>` (`-1`, `-2`, … when that name is taken; `utc` gives
    /// the time) with an error line, and counts as none; one that can't be read at all (no
    /// permission, a folder, a symbolic link, which is not followed) is left as it is, with an
    /// error line, and counts as none.
    std::optional<GhostTrail> Load(const std::string& level, int bus,
                                   std::chrono::system_clock::time_point utc);
    /// Writes the trail as the level's ghost for the bus, replacing the old one in one step.
    /// False, with an error line, when it can't be written (the old ghost stays).
    bool Save(const std::string& level, int bus, const GhostTrail& trail);

    /// A ghost file as `busbay save show` lists it.
    struct Entry {
        std::string Level;
        int Bus = 0;
        /// The run's time, seconds (0 when the file can't be read).
        float Time = 0.0f;
        std::uintmax_t Bytes = 0;
        /// Why the game would not use it; empty for a good one.
        std::string Problem;
    };
    /// Every `*.ghost` file in the folder, by file name; nothing is changed.
    std::vector<Entry> List() const;
    /// Deletes every ghost file (copies kept aside stay), then the folder when it is empty.
    /// Returns how many files went; throws std::filesystem::filesystem_error when one can't go.
    int RemoveAll();

private:
    std::filesystem::path _folder;
};

} // namespace Data::Ghosts
