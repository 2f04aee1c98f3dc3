#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/render/Material.hpp"

namespace Engine {

/// Base of everything that draws an object: a material of its own and a place in the drawing
/// order. Its enabled flag (the component entry's authored "enabled", default true) is its own:
/// switching it leaves the object's active flag alone, and deactivating the object leaves the
/// flag as it was. A renderer is drawn while it is active and enabled (`IsActiveAndEnabled`).
///
/// Authored fields: "material" — an object of colour properties, e.g.
/// `{"_Emission": [1, 1, 1, 1]}`; "layer" and "order" — whole numbers, default 0.
class Renderer : public Behaviour {
public:
    /// For references to "the renderer on this object" in scene files.
    static constexpr const char* TYPE_NAME = "Renderer";

    void LoadFields(const JsonFields& fields) override;

    /// Enabled renderers of every kind are listed by their world (`World::Enabled(Renderer::
    /// Kind())`), in hierarchy order, for whoever draws the world.
    static ComponentTypeId Kind() { return &ComponentTypeKey<Renderer>::Key; }
    ComponentTypeId RegistryKind() const override { return Kind(); }

    /// This renderer's own material; changes show from the next drawn frame.
    Material& GetMaterial() { return _material; }
    const Material& GetMaterial() const { return _material; }

    /// Drawn in ascending layer, then ascending order within a layer; ties in hierarchy order.
    int32_t Layer() const { return _layer; }
    void SetLayer(int32_t layer) { _layer = layer; }
    int32_t Order() const { return _order; }
    void SetOrder(int32_t order) { _order = order; }

protected:
    Renderer() = default;

private:
    Material _material;
    int32_t _layer = 0;
    int32_t _order = 0;
};

} // namespace Engine
