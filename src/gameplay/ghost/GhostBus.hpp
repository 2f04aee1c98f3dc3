#pragma once

#include "gameplay/WorldLook.hpp"
#include "gameplay/presentation/WorldPainter.hpp"
#include "platform/engine/Object.hpp"
#include "platform/render/CanvasRenderer.hpp"
#include "platform/render/DrawList.hpp"
#include "progress/ghosts/GhostTrail.hpp"

#include <glm/vec2.hpp>

#include <vector>

namespace Engine {
class GameObject;
class ShapeRenderer;
class Transform;
} // namespace Engine

namespace Gameplay::Ghost {

/// The ghost's picture: a translucent copy of a bus's look (its shapes, colours and sizes) that
/// stands wherever it is put. It has no rigid body, no collider, no sensor and no tag, so it
/// collides with nothing and nothing counts it; it is drawn only through this canvas renderer,
/// at `Alpha` of the bus's own colours, without shadow or lamps.
///
/// `CopyLook` builds it from a live bus (the player's, just spawned): a child object per section
/// (the bus, and the rear half of an articulated bus: an object with a TrailerAxle), holding
/// disabled copies of the section's shape renderers at their places. `Place` puts it at a pose.
class GhostBus final : public Engine::CanvasRenderer {
    BUSBAY_COMPONENT(GhostBus)
public:
    /// The share of the bus's own opacity the ghost is drawn with at full strength.
    static constexpr float ALPHA = 0.4f;

    /// Copies the look of the bus whose root object is `bus`, in the world look `look`.
    void CopyLook(const Engine::GameObject& bus, WorldLook::Kind look);
    /// Puts the front half at the pose's place and heading, and the rear half (if any) behind it
    /// on its hinge at the pose's hinge angle.
    void Place(const Data::Ghosts::GhostPose& pose);
    /// The strength the ghost is drawn with, 0 (gone) .. 1 (ALPHA of the bus's opacity).
    void SetStrength(float strength) { _strength = strength; }
    float Strength() const { return _strength; }

    void Paint(Engine::DrawList& canvas) const override;

private:
    struct Piece {
        Engine::Ref<Engine::ShapeRenderer> Shape;
        bool IsBus = false;
        WorldPainter::BusFigure Figure;
    };
    struct Section {
        Engine::Ref<Engine::Transform> Transform;
        /// The rear half: where its hinge sits in its own frame and in the front's, (x, z) metres.
        bool Hinged = false;
        glm::vec2 Anchor{0.0f};
        glm::vec2 ConnectedAnchor{0.0f};
    };

    std::vector<Section> _sections;
    /// In drawing order (ascending layer, then order).
    std::vector<Piece> _pieces;
    WorldLook::Kind _look = WorldLook::Kind::Day;
    float _height = 0.0f;
    float _strength = 1.0f;
    /// Scratch for one piece's triangles before they are laid on the canvas, kept between frames.
    mutable Engine::DrawList _scratch;
};

} // namespace Gameplay::Ghost
