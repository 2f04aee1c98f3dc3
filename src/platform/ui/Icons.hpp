#pragma once

#include <optional>
#include <string_view>

namespace Engine {

/// The icon glyphs the interface names (Material Icons codepoints): "play_arrow", "pause",
/// "settings", "emoji_events", "logout", "star", "star_border", "arrow_back", "close", ...
/// nullopt for a name not in the table.
std::optional<char32_t> IconCodepoint(std::string_view name);

/// The first codepoint of UTF-8 text, and how many bytes it took (0 for malformed or empty
/// text).
char32_t DecodeUtf8(std::string_view text, std::size_t& length);

} // namespace Engine
