/*
 * Finds the text face on disk. Each lookup reports through an error code, so a place that can't be
 * read counts as a miss and the search moves on.
 */
#include "platform/backends/sfml/SfmlFont.hpp"

namespace Engine::Sfml {

std::optional<std::filesystem::path> FindFont(const std::filesystem::path& programDir,
                                              const std::filesystem::path& systemPath) {
    std::error_code ec;
    // The empty path ProgramDir returns on failure would make both candidates relative to the
    // working directory.
    if (!programDir.empty()) {
        for (const auto& candidate : {programDir / FONT_FILE_NAME, programDir / "fonts" / FONT_FILE_NAME}) {
            if (std::filesystem::is_regular_file(candidate, ec)) {
                return candidate;
            }
        }
    }
    if (std::filesystem::is_regular_file(systemPath, ec)) {
        return systemPath;
    }
    return std::nullopt;
}

std::filesystem::path ProgramDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace Engine::Sfml
