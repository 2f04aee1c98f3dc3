#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Color.hpp"

#include <string>

namespace Engine {

/// A coloured shape or picture of the interface. Disabled (the behaviour's enabled flag), it is
/// not drawn.
class Image final : public Behaviour {
    BUSBAY_COMPONENT(Image)
public:
    /// Fields: "color" (default white), "fillAmount" (0..1, default 1), "picture" (default none).
    void LoadFields(const JsonFields& fields) override;

    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }

    /// How much of the image is drawn, 0 (nothing) .. 1 (all); clamped, NaN reads as 0.
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    /// The id of the picture shown, or empty for a plain shape.
    const std::string& Picture() const { return _picture; }
    void SetPicture(std::string picture) { _picture = std::move(picture); }

private:
    Color _color{1.0f, 1.0f, 1.0f, 1.0f};
    float _fillAmount = 1.0f;
    std::string _picture;
};

} // namespace Engine
