#pragma once

#include <filesystem>
#include <optional>

namespace Engine::Sfml {

/// The file name of the game's text face (DejaVu Sans, Debian's fonts-dejavu-core).
inline constexpr const char* FONT_FILE_NAME = "DejaVuSans.ttf";
/// Where Debian installs it.
inline constexpr const char* SYSTEM_FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The text face to use: next to the program (`programDir/DejaVuSans.ttf`, then
/// `programDir/fonts/DejaVuSans.ttf`), else the system's copy at SYSTEM_FONT_PATH (unless
/// `systemPath` names another place, for tests). nullopt when none of them is a file.
std::optional<std::filesystem::path> FindFont(const std::filesystem::path& programDir,
                                              const std::filesystem::path& systemPath = SYSTEM_FONT_PATH);

/// The folder of the running program (from /proc/self/exe); empty when it can't be told.
std::filesystem::path ProgramDir();

} // namespace Engine::Sfml
