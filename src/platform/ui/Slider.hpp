#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"

namespace Engine {

/// A horizontal slider with a value from 0 to 1, moved by dragging, the wheel or the arrow keys.
class Slider final : public Behaviour {
    BUSBAY_COMPONENT(Slider)
public:
    /// Fields: "value" (0..1, default 0), "interactable" (default true).
    void LoadFields(const JsonFields& fields) override;

    float Value() const { return _value; }
    /// Clamps to 0..1 (NaN is ignored) and raises ValueChanged when the value changed.
    void SetValue(float value);
    /// The same without ValueChanged (for showing a stored value).
    void SetValueWithoutNotify(float value);

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }

    /// The new value, after every change.
    Callbacks<float> ValueChanged;

private:
    float _value = 0.0f;
    bool _interactable = true;
};

} // namespace Engine
