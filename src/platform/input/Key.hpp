#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Engine {

/// A keyboard key, independent of the backend that reports it. Backends map keys they do not
/// know to Key::Unknown, which is never held or pressed.
// clang-format off
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right,
    Space, Escape, Enter, Tab,
    LShift, RShift, LControl, RControl, LAlt, RAlt,
    Backspace,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Unknown,
};
// clang-format on

/// The number of real keys (every key before Key::Unknown); the size of per-key tables.
constexpr std::size_t KEY_COUNT = static_cast<std::size_t>(Key::Unknown);

/// The key an input script names: a single letter or digit (`a`, `A`, `7`), or a key's name as
/// KeyName gives it (`Up`, `Escape`, `LShift`, `F1`, ...). Case does not matter. nullopt for
/// anything else, including "Unknown".
std::optional<Key> ParseKeyName(std::string_view name);

/// The key's script name: `A`..`Z`, `0`..`9`, `Up`, `Escape`, `F1`, ...; "Unknown" for
/// Key::Unknown and for values outside the enum. Static storage, never null.
const char* KeyName(Key key);

} // namespace Engine
