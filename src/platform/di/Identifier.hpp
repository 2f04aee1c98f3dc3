#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>

namespace Engine {

/// A typed identifier for a binding, made from any enum value. Two identifiers are equal only when
/// both the enum type and the value agree, so `LinkId::TermsOfUse` (1) and
/// `VariableInstallId::MusicVolume` (1) never match. Cheap to copy; building one does not allocate.
class Identifier {
public:
    template <class E>
    requires std::is_enum_v<E>
    /// Implicit on purpose: an enum value is written wherever an identifier is expected.
    Identifier(E value)
        : _type(typeid(E))
        , _value(static_cast<std::int64_t>(value)) {}

    std::type_index Type() const { return _type; }
    std::int64_t Value() const { return _value; }
    /// For messages: the enum type and the value, e.g. `Core::LinkId(1)`.
    std::string Name() const;

    bool operator==(const Identifier& other) const = default;

private:
    std::type_index _type;
    std::int64_t _value;
};

} // namespace Engine

template <>
struct std::hash<Engine::Identifier> {
    std::size_t operator()(const Engine::Identifier& id) const noexcept {
        std::size_t seed = std::hash<std::type_index>{}(id.Type());
        return seed ^
               (std::hash<std::int64_t>{}(id.Value()) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
    }
};
