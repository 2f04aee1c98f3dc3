#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

/// Where a file of the player's data that the game could not use was put, or why it could not
/// be put anywhere.
struct AsideFile {
    /// The file that now holds the bytes; empty when Problem is set.
    std::filesystem::path File;
    /// What failed and the system's reason ("can't move 'a' to 'a.bad-…': Permission denied").
    std::string Problem;

    explicit operator bool() const { return Problem.empty(); }
};

/// ".bad-20261224T013000Z": what a file kept aside at `utc` has after its name.
std::string AsideSuffix(std::chrono::system_clock::time_point utc);

/// Moves `file` to `<file>.bad-<UTC time>` (AsideSuffix of `utc`, the run's clock), or, when
/// that name is taken, to the same with "-1", "-2", … after it: an existing file is never
/// replaced, even one made a moment ago by another run. The bytes are not touched (a rename in
/// the same folder), a symbolic link is moved as the link, and the folder is synced before it
/// returns. Never throws.
AsideFile MoveAside(const std::filesystem::path& file, std::chrono::system_clock::time_point utc);

/// Writes `bytes` to a new file named as MoveAside would name `file`'s copy, mode 0600, synced
/// to disk with its folder: for bytes that stood inside `file` (a value of the preference file
/// that could not be read). Nothing is left when it fails. Never throws.
AsideFile WriteAside(const std::filesystem::path& file, std::chrono::system_clock::time_point utc,
                     std::string_view bytes);

} // namespace Engine
