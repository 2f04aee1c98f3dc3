#pragma once

#include "platform/engine/Behaviour.hpp"

#include <vector>

namespace Data {
class BusData;
}
namespace Engine {
class DrawList;
class ObjectTemplate;
} // namespace Engine

namespace UI::Helpers {

/// Paints each bus's preview picture once, when the interface starts: the bus seen from above,
/// nose to the right, drawn from the shapes of its own vehicle template, into the render texture
/// its `Preview` names. Every bus is drawn at the same scale, so a longer bus looks longer: the
/// authored one, or less so the longest bus fills at most FILL of its picture's width. Each bus
/// is centred on its length; each shape of visual "bus" is drawn as a body section.
/// Headless, the render device keeps the picture's size only.
///
/// Authored field: "_pixelsPerMetre" (default 36).
class BusPreviewPainter final : public Engine::Behaviour {
    BUSBAY_COMPONENT(BusPreviewPainter)
public:
    static constexpr float FILL = 0.94f;

    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

    /// The bus's shapes as seen from above into `list`, centred on a picture of `width` ×
    /// `height` pixels at `pixelsPerMetre`; a template without shapes draws nothing.
    /// Metres from the rearmost to the foremost point of the template's box shapes.
    static float Length(const Engine::ObjectTemplate& vehicle);
    static void Paint(const Engine::ObjectTemplate& vehicle, float pixelsPerMetre, int width, int height,
                      Engine::DrawList& list);

protected:
    void Start() override;

private:
    float _pixelsPerMetre = 36.0f;
    const std::vector<Data::BusData*>* _buses = nullptr;
};

} // namespace UI::Helpers
