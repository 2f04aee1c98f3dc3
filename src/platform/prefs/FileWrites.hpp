#pragma once

#include <filesystem>
#include <string_view>

// The low-level writes the player's data files share: the preferences, and the files kept aside.

namespace Engine {

/// Writes all of `text` to `fd`, going on after an interrupted write. Returns false with errno
/// set when it cannot.
bool WriteWholeText(int fd, std::string_view text);

/// Opens `path` with `flags` and fsyncs it (a folder: O_RDONLY | O_DIRECTORY). Returns false with
/// errno set when it cannot.
bool SyncPath(const std::filesystem::path& path, int flags);

} // namespace Engine
