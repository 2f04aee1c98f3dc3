#pragma once

#include "core/Event.hpp"
#include "platform/assets/Asset.hpp"

namespace Variables {

/// One observable value held in a data asset: one part of the game writes it, others read or watch
/// it. Only the default is authored; the current value lives in memory for the run and is never
/// written back. Variables are shared assets alive for the whole run, so a value written in one
/// level is still there in the next. Values are plain fields: main thread only.
template <class T>
class VariableBase : public Engine::Asset {
public:
    /// The signature of a ValueChanged handler: `void Handler(T newValue)`.
    using ValueChangedAction = void(T newValue);

    /// Raised by every write and every SetDefault, with the value now held, whether or not it
    /// changed. Never raised by a read.
    Core::Event<T> ValueChanged;

    /// The current value. The first read of a variable that was never written latches the default
    /// as its value; reading never notifies.
    T Value() {
        if (!_hasValue) {
            _value = _defaultValue;
        }
        _hasValue = true;
        return _value;
    }

    /// Holds `value` and then notifies every listener with it; a listener that throws ends the
    /// notification and the exception reaches the writer (the value stays written).
    void SetValue(T value) {
        _value = value;
        _hasValue = true;
        ValueChanged.Raise(value);
    }

    /// The authored default, with no side effect.
    T DefaultValue() const { return _defaultValue; }

    /// Holds the default again and notifies every listener with it.
    void SetDefault() {
        _hasValue = true;
        _value = _defaultValue;
        ValueChanged.Raise(_defaultValue);
    }

    /// Reads the authored `_defaultValue`; when absent the default is T's zero value.
    void LoadFields(const Engine::JsonFields& fields) override {
        fields.Read("_defaultValue", _defaultValue);
    }

private:
    T _defaultValue{};
    T _value{};
    // Becomes true at the first read, write or SetDefault and stays so for the run.
    bool _hasValue = false;
};

} // namespace Variables
