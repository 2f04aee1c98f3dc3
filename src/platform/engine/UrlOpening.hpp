#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Starts a program with these arguments (the program's name first, found on PATH), without a
/// shell and without waiting for it; false when it could not be started.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

/// Why `url` must not be opened, or nothing when it may: only `http://` and `https://`
/// addresses with a host, and `file://` addresses of files inside `assetsFolder` (after every
/// `..` and symbolic link is resolved; the file must exist). Scheme names are matched without
/// regard to case. An address with a control character or a space is refused.
std::optional<std::string> UrlRefusal(std::string_view url, const std::filesystem::path& assetsFolder);

/// Starts `argv` with posix_spawnp (no shell) and reaps it on a thread of its own, so no
/// finished child is left behind; false when the program could not be started.
bool SpawnProgram(const std::vector<std::string>& argv);

} // namespace Engine
