/*
 * Translates between Key values and their script names through one table indexed by the enum's
 * value. Parsing scans the table and naming indexes it, so both directions agree as long as the
 * table follows the enum's order.
 */
#include "platform/input/Key.hpp"

#include <iterator>

namespace Engine {
namespace {

// Indexed by the enum's value; the order must follow the enum.
// clang-format off
constexpr const char* KEY_NAMES[] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right",
    "Space", "Escape", "Enter", "Tab",
    "LShift", "RShift", "LControl", "RControl", "LAlt", "RAlt",
    "Backspace",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// clang-format on
static_assert(std::size(KEY_NAMES) == KEY_COUNT, "one name for every key, in enum order");
// Catches a key added between F12 and Unknown, which would raise KEY_COUNT.
static_assert(static_cast<std::size_t>(Key::F12) + 1 == KEY_COUNT, "Key::Unknown must be the last key");

// Handles ASCII letters only, so the result does not depend on the locale.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// The index of the match is the key: "lshift" matches entry 44, Key::LShift, and "7" matches entry
// 33, Key::Num7. An empty name matches no entry.
std::optional<Key> ParseKeyName(std::string_view name) {
    for (std::size_t i = 0; i < KEY_COUNT; ++i) {
        if (EqualsIgnoringCase(name, KEY_NAMES[i])) {
            return static_cast<Key>(i);
        }
    }
    return std::nullopt;
}

const char* KeyName(Key key) {
    const auto index = static_cast<std::size_t>(key);
    return index < KEY_COUNT ? KEY_NAMES[index] : "Unknown";
}

} // namespace Engine
