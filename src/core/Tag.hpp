#pragma once

#include <string>
#include <string_view>

namespace Engine {
class JsonFields;
template <class T>
struct FieldCodec;
} // namespace Engine

namespace Utilities {

/// The name of an object tag, authored on a component (e.g. the tag that marks the player's bus)
/// and compared directly with a scene object's tag. A Tag made with no argument holds no name.
class Tag {
public:
    Tag() = default;
    Tag(std::string name)
        : _name(std::move(name)) {}
    Tag(const char* name)
        : _name(name == nullptr ? "" : name) {}

    /// The held name; empty when the tag holds none.
    const std::string& Name() const { return _name; }

    operator const std::string&() const { return _name; }

    friend bool operator==(const Tag&, const Tag&) = default;
    friend bool operator==(const Tag& tag, const std::string& name) { return tag._name == name; }
    friend bool operator==(const Tag& tag, std::string_view name) { return tag._name == name; }
    friend bool operator==(const Tag& tag, const char* name) {
        return name == nullptr ? tag._name.empty() : tag._name == name;
    }

private:
    std::string _name;
};

} // namespace Utilities

/// A tag field is authored as a JSON string: `"playerTag": "Player"`.
template <>
struct Engine::FieldCodec<Utilities::Tag> {
    static void Decode(const Engine::JsonFields& at, Utilities::Tag& out);
};
