#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Color.hpp"

namespace Engine {

/// A point light seen from above (a car's head or hazard lights): a glow of a colour around
/// its object. Its enabled flag (the component entry's authored "enabled", default true) is its
/// own, independent of the object's active flag; it shines while active and enabled.
///
/// Authored fields: "color" (default white), "range" — radius of the glow in metres (default
/// 2), "intensity" — brightness at the centre, 0 = dark, 1 = full colour (default 1).
class Light final : public Behaviour {
    BUSBAY_COMPONENT(Light)
public:
    void LoadFields(const JsonFields& fields) override;
    /// Enabled lights are listed by their world (`World::Enabled`), for whoever draws the world.
    ComponentTypeId RegistryKind() const override { return StaticTypeId(); }

    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    /// Metres.
    float Range() const { return _range; }
    void SetRange(float range) { _range = range; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }

private:
    Color _color = Color::White();
    float _range = 2.0f;
    float _intensity = 1.0f;
};

} // namespace Engine
