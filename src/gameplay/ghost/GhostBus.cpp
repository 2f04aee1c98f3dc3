/*
 * Builds a translucent double of a bus from child objects and draws it onto a canvas. CopyLook
 * makes one object per section and hangs the copied shapes under it; Place then moves only the
 * sections, and the shapes follow as their children. Paint turns each shape into triangles in a
 * scratch list and lays them on the canvas with a lowered alpha. CopyLook has to run before Place
 * or Paint has anything to show, and it appends to its lists, so it is meant to be called once per
 * ghost.
 */
#include "gameplay/ghost/GhostBus.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/engine/World.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/PlanePose.hpp"
#include "platform/render/ShapeRenderer.hpp"
#include "platform/vehicle/TrailerAxle.hpp"
#include "platform/vehicle/VehicleBody.hpp"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace Gameplay::Ghost {

void GhostBus::CopyLook(const Engine::GameObject& bus, WorldLook::Kind look) {
    _look = look;
    _height = bus.GetTransform().Position().y;
    Engine::World& world = GetGameObject().GetWorld();
    // The sections: the bus itself, then every half that trails it.
    std::vector<const Engine::GameObject*> sectionObjects{&bus};
    for (const Engine::TrailerAxle* trailer : bus.GetComponentsInChildren<Engine::TrailerAxle>()) {
        sectionObjects.push_back(&trailer->GetGameObject());
    }
    WorldPainter::BusFigure front;
    if (const auto* body = bus.GetComponent<Engine::VehicleBody>()) {
        front.FrontAxle = body->Tuning().FrontAxle;
        front.RearAxle = body->Tuning().RearAxle;
    }
    front.Pulls = sectionObjects.size() > 1;
    for (std::size_t i = 0; i < sectionObjects.size(); ++i) {
        Engine::GameObject& section = world.CreateGameObject("Section" + std::to_string(i), &GetTransform());
        Section s;
        s.Transform = Engine::Ref<Engine::Transform>(&section.GetTransform());
        // Section 0 is the bus, which leads and so needs no hinge data. A trailing section without
        // a hinge keeps Hinged false, and Place then leaves it where it is.
        if (const auto* hinge = i > 0 ? sectionObjects[i]->GetComponent<Engine::HingeJoint>() : nullptr) {
            s.Hinged = true;
            s.Anchor = hinge->Anchor();
            s.ConnectedAnchor = hinge->ConnectedAnchor();
        }
        // Pushed in step with sectionObjects, so one index serves both lists below.
        _sections.push_back(s);
    }
    for (const Engine::ShapeRenderer* shape : bus.GetComponentsInChildren<Engine::ShapeRenderer>()) {
        // The section a shape belongs to: the nearest one at or above its object.
        std::size_t k = 0;
        // Walking upwards matters because a trailing half is itself below the bus: a shape under
        // that half meets the half first and must not be counted to the bus.
        for (const Engine::GameObject* o = &shape->GetGameObject(); o; o = o->Parent()) {
            auto found = std::find(sectionObjects.begin(), sectionObjects.end(), o);
            if (found != sectionObjects.end()) {
                k = static_cast<std::size_t>(found - sectionObjects.begin());
                break;
            }
        }
        const Engine::Transform& own = sectionObjects[k]->GetTransform();
        Engine::GameObject& piece =
            world.CreateGameObject(shape->GetGameObject().Name(), _sections[k].Transform.Get());
        // Position and rotation are taken relative to the section, which flattens whatever objects
        // lie between the two. With the section turned 90 degrees and the shape 100 about the same
        // axis, the piece keeps a local turn of 10.
        piece.GetTransform().SetLocalPosition(own.InverseTransformPoint(shape->GetTransform().Position()));
        piece.GetTransform().SetLocalRotation(glm::inverse(own.Rotation()) *
                                              shape->GetTransform().Rotation());
        auto& copy = piece.AddComponent<Engine::ShapeRenderer>();
        // Drawn only by this ghost, never by the world's picture as a solid shape.
        copy.SetEnabled(false);
        copy.SetKind(shape->Kind());
        copy.SetVisual(shape->Visual());
        copy.SetSize(shape->Size());
        copy.SetPoints(shape->Points());
        copy.SetLineWidth(shape->LineWidth());
        copy.GetMaterial().SetColor("_Color", shape->FillColor());
        copy.SetLayer(shape->Layer());
        copy.SetOrder(shape->Order());
        Piece p;
        p.Shape = Engine::Ref<Engine::ShapeRenderer>(&copy);
        p.IsBus = shape->Visual() == Engine::ShapeVisual::Bus;
        p.Figure = front;
        // Trailing sections start from a fresh figure so that none of the front's axles carry
        // over. The TrailerAxle is there for k > 0, since having one is what put the object in the
        // list.
        if (k > 0) {
            p.Figure = WorldPainter::BusFigure{};
            p.Figure.Trailer = true;
            p.Figure.TrailerAxle = sectionObjects[k]->GetComponent<Engine::TrailerAxle>()->Axle();
        }
        _pieces.push_back(p);
    }
    // Stable, so shapes with equal layer and order keep the order in which they were found.
    std::stable_sort(_pieces.begin(), _pieces.end(), [](const Piece& a, const Piece& b) {
        if (a.Shape->Layer() != b.Shape->Layer()) {
            return a.Shape->Layer() < b.Shape->Layer();
        }
        return a.Shape->Order() < b.Shape->Order();
    });
}

void GhostBus::Place(const Data::Ghosts::GhostPose& pose) {
    if (_sections.empty()) {
        return;
    }
    const glm::vec2 at{pose.X, pose.Z};
    if (Engine::Transform* front = _sections.front().Transform.Get()) {
        // A pose holds only X and Z; the height is the one the bus had when it was copied.
        front->SetPosition(Engine::FromPlane(at, _height));
        front->SetRotation(Engine::YawRotation(pose.Yaw));
    }
    for (std::size_t i = 1; i < _sections.size(); ++i) {
        Engine::Transform* rear = _sections[i].Transform.Get();
        if (!rear || !_sections[i].Hinged) {
            continue;
        }
        const float yaw = pose.Yaw + pose.Hinge;
        // The pivot is the hinge point as the front carries it. Taking off the rear's own anchor,
        // turned by the rear's yaw, makes both hinge points meet. With the front at (10, 20), no
        // yaw or hinge angle, ConnectedAnchor (0, -3) and Anchor (0, 2), the pivot is (10, 17) and
        // the rear stands at (10, 15).
        const glm::vec2 pivot = at + Engine::RotatePlane(_sections[i].ConnectedAnchor, pose.Yaw);
        rear->SetPosition(Engine::FromPlane(pivot - Engine::RotatePlane(_sections[i].Anchor, yaw), _height));
        rear->SetRotation(Engine::YawRotation(yaw));
    }
}

void GhostBus::Paint(Engine::DrawList& canvas) const {
    const float alpha = ALPHA * std::clamp(_strength, 0.0f, 1.0f);
    if (alpha <= 0.0f) {
        return;
    }
    for (const Piece& piece : _pieces) {
        const Engine::ShapeRenderer* shape = piece.Shape.Get();
        if (!shape) {
            continue;
        }
        _scratch.Clear();
        if (piece.IsBus) {
            WorldPainter::PaintBusShape(*shape, piece.Figure, _look, 0.0, _scratch);
        } else {
            WorldPainter::PaintShape(*shape, _look, 0.0, _scratch);
        }
        // The piece's triangles, each at the ghost's share of its own opacity.
        const std::vector<Engine::DrawVertex>& v = _scratch.Vertices();
        // Each triangle takes the colour of its first vertex. Channels go from 0..255 to 0..1, and
        // only the alpha is scaled: an opaque vertex (255) comes out at 0.4 at full strength and
        // 0.2 at half strength.
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            const Engine::Color color{v[i].R / 255.0f, v[i].G / 255.0f, v[i].B / 255.0f,
                                      v[i].A / 255.0f * alpha};
            canvas.Triangle(v[i].Position, v[i + 1].Position, v[i + 2].Position, color);
        }
    }
}

} // namespace Gameplay::Ghost
