#pragma once

#include <string>
#include <utility>

namespace UI::Helpers {

/// One choice of an ArraySwitcher: the text shown for it and the value it stands for.
template <class T>
class ArraySwitcherItem {
public:
    ArraySwitcherItem(std::string name, T payload)
        : _name(std::move(name))
        , _payload(std::move(payload)) {}

    /// The text shown while this item is current.
    const std::string& Name() const { return _name; }
    /// The value handed to `ItemSelected` when this item becomes current.
    const T& Payload() const { return _payload; }

private:
    std::string _name;
    T _payload;
};

} // namespace UI::Helpers
