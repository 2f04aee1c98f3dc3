/*
 * Maps icon names to glyph codepoints and reads the first codepoint of a UTF-8 string. The two
 * functions share no state and can be called in either order. Image::LoadFields decodes an "icon"
 * value first and searches the name table when the value is not one non-ASCII glyph.
 */
#include "platform/ui/Icons.hpp"

#include <array>
#include <utility>

namespace Engine {
namespace {

constexpr std::array<std::pair<std::string_view, char32_t>, 37> ICONS{{
    {"apps", 0xe5c3},        {"arrow_back", 0xe5c4},     {"arrow_forward", 0xe5c8},
    {"check", 0xe5ca},       {"chevron_left", 0xe5cb},   {"chevron_right", 0xe5cc},
    {"close", 0xe5cd},       {"directions_bus", 0xe530}, {"emoji_events", 0xea65},
    {"exit_to_app", 0xe879}, {"home", 0xe88a},           {"info", 0xe88e},
    {"lock", 0xe897},        {"logout", 0xe9ba},         {"menu", 0xe5d2},
    {"music_note", 0xe405},  {"pause", 0xe034},          {"play_arrow", 0xe037},
    {"refresh", 0xe5d5},     {"replay", 0xe042},         {"settings", 0xe8b8},
    {"skip_next", 0xe044},   {"star", 0xe838},           {"star_border", 0xe83a},
    {"star_half", 0xe839},   {"timer", 0xe425},          {"videocam", 0xe04b},
    {"visibility", 0xe8f4},  {"volume_off", 0xe04f},     {"volume_up", 0xe050},
    {"wifi_off", 0xe648},    {"warning", 0xe002},        {"camera", 0xe3af},
    {"sync", 0xe627},        {"expand_less", 0xe5ce},    {"expand_more", 0xe5cf},
    {"today", 0xe8df},
}};

} // namespace

std::optional<char32_t> IconCodepoint(std::string_view name) {
    for (const auto& [n, c] : ICONS) {
        if (n == name) {
            return c;
        }
    }
    return std::nullopt;
}

char32_t DecodeUtf8(std::string_view text, std::size_t& length) {
    // Stays 0 on each early return, so a zero length tells failure apart from a decoded NUL, which
    // has length 1.
    length = 0;
    if (text.empty()) {
        return 0;
    }
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(0);
    std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xe ? 3 : (b0 >> 3) == 0x1e ? 4 : 0;
    if (n == 0 || n > text.size()) {
        return 0;
    }
    // Keeps the lead byte's payload bits; each continuation byte then adds six. For C3 A9, 0xC3
    // gives 3, and (3 << 6) | 0x29 is 0xE9.
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1f) : n == 3 ? (b0 & 0x0f) : (b0 & 0x07);
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(i) & 0x3f);
    }
    length = n;
    return c;
}

} // namespace Engine
