#pragma once

#include "platform/assets/JsonFields.hpp"

#include <string>

namespace Engine {

/// A text an asset or component shows, authored as the key of its string table entry
/// (`"level.s1-01.name"`). Holds only the key, so it is cheap to copy and shows the language
/// that is current when it is read, not when it was loaded.
class LocalizedString {
public:
    /// No key: reads as empty text.
    LocalizedString() = default;
    explicit LocalizedString(std::string key)
        : _key(std::move(key)) {}

    /// The authored key.
    const std::string& Key() const { return _key; }
    bool Empty() const { return _key.empty(); }

    /// The text in the language of `Localization::Current()`; the key itself while there is no
    /// current localization, and empty text for an empty key.
    std::string Text() const;

    bool operator==(const LocalizedString&) const = default;

private:
    std::string _key;
};

/// Authored as the key itself, `"_name": "level.s1-01.name"`, or as an object
/// `{"key": "level.s1-01.name"}`. The key must be a non-empty string.
template <>
struct FieldCodec<LocalizedString> {
    static void Decode(const JsonFields& at, LocalizedString& out);
};

} // namespace Engine
