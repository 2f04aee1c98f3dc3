// What the world's picture draws as solid is what collides: every shipped level and bus, in
// every look, drawn from its own scene data and compared with its colliders.
#include "gameplay/presentation/WorldPainter.hpp"

#include "harness/ShapesOnly.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/assets/ObjectTemplate.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/render/DrawList.hpp"
#include "platform/render/ShapeRenderer.hpp"

#include <gtest/gtest.h>
#include <glm/mat4x4.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

/// How far a drawing may miss its collider's outline, metres (a circle's polygon, rounding).
constexpr float SLACK = 0.03f;

json ReadAsset(const std::string& id) {
    std::ifstream in(std::filesystem::path(BUSBAY_SOURCE_ASSETS) / (id + ".json"));
    return json::parse(in);
}

/// Every scene the catalogue's levels play in, then every bus template the collection lists.
std::vector<std::string> ShippedScenesAndBuses() {
    json collection = ReadAsset("installers/CollectionInstaller")["fields"];
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& season : collection["_levelSeasons"]) {
        json levels = ReadAsset(season.get<std::string>())["fields"]["_levels"];
        for (const auto& level : levels) {
            std::string scene = "scenes/" + ReadAsset(level.get<std::string>())["fields"]["_sceneName"].get<std::string>();
            if (seen.insert(scene).second) {
                ids.push_back(scene);
            }
        }
    }
    for (const auto& bus : collection["_buses"]) {
        ids.push_back(ReadAsset(bus.get<std::string>())["fields"]["_vehicleTemplate"].get<std::string>());
    }
    return ids;
}

/// A solid collider of the scene data, in its object's frame.
struct Collider {
    std::string Path;
    const Engine::GameObject* Object = nullptr;
    bool Circle = false;
    glm::vec2 Centre{0.0f};
    glm::vec2 Half{0.0f};  // half size; a circle's radius in x
    /// Where its own drawings reach, in its frame.
    glm::vec2 Min{1e9f};
    glm::vec2 Max{-1e9f};
    float Reach = 0.0f;
    bool Drawn = false;
};

/// A shape that stands on the ground (drawn as something the bus can hit), and the solid
/// collider on its object or the nearest object above it (null: none).
struct Standing {
    std::string Path;
    const Engine::ShapeRenderer* Renderer = nullptr;
    int Owner = -1;
};

using Testing::ShapesOnly;

class DrawnOutlineTest : public Testing::WorldFixture, public ::testing::WithParamInterface<std::string> {
protected:
    /// Walks the data and the object built from it side by side.
    void Walk(const json& data, const Engine::GameObject& object, const std::string& path, int owner) {
        for (const auto& component : data.value("components", json::array())) {
            std::string type = component.value("type", "");
            const json fields = component.value("fields", json::object());
            if ((type != "BoxCollider" && type != "CircleCollider") || fields.value("IsTrigger", false)) {
                continue;
            }
            Collider c{path, &object, type == "CircleCollider"};
            if (fields.contains("Center")) {
                c.Centre = {fields["Center"][0].get<float>(), fields["Center"][1].get<float>()};
            }
            if (c.Circle) {
                c.Half = glm::vec2(fields.value("Radius", 0.5f));
            } else {
                c.Half = glm::vec2(fields["Size"][0].get<float>(), fields["Size"][1].get<float>()) * 0.5f;
            }
            owner = static_cast<int>(colliders.size());
            colliders.push_back(c);
        }
        for (const auto& component : object.Components()) {
            const auto* shape = dynamic_cast<const Engine::ShapeRenderer*>(component.get());
            // Layers 2 and up stand on the ground; a gate's boom lifts out of the bus's way.
            if (shape && shape->Layer() >= 2 && shape->Layer() <= 6 &&
                shape->Visual() != Engine::ShapeVisual::GateBar && shape->Visual() != Engine::ShapeVisual::Guide) {
                standing.push_back({path, shape, owner});
            }
        }
        const json children = data.value("children", json::array());
        for (std::size_t i = 0; i < children.size() && i < object.Children().size(); ++i) {
            Walk(children[i], *object.Children()[i], path + "/" + children[i].value("name", "?"), owner);
        }
    }

    /// The drawing's corners in the collider's frame.
    std::vector<glm::vec2> Drawn(const Standing& s, const Collider& c, Gameplay::WorldLook::Kind look) {
        canvas.Clear();
        Gameplay::WorldPainter::PaintShape(*s.Renderer, look, 0.2, canvas);
        glm::mat4 toLocal = glm::inverse(c.Object->GetTransform().LocalToWorldMatrix());
        std::vector<glm::vec2> corners;
        for (const Engine::DrawVertex& v : canvas.Vertices()) {
            glm::vec4 p = toLocal * glm::vec4(v.Position.x, 0.0f, v.Position.y, 1.0f);
            corners.push_back(glm::vec2(p.x, p.z) - c.Centre);
        }
        return corners;
    }

    static bool Inside(const Collider& c, glm::vec2 p) {
        if (c.Circle) {
            return glm::length(p) <= c.Half.x + SLACK;
        }
        return std::abs(p.x) <= c.Half.x + SLACK && std::abs(p.y) <= c.Half.y + SLACK;
    }

    std::vector<Collider> colliders;
    std::vector<Standing> standing;
    Engine::DrawList canvas;
};

TEST_P(DrawnOutlineTest, WhatIsDrawnSolidIsWhatCollides) {
    json data = ReadAsset(GetParam());
    json objects = data.contains("objects") ? data["objects"] : json::array({data["object"]});
    for (const auto& object : objects) {
        Engine::ObjectTemplate tmpl(GetParam(), GetParam() + ".json", ShapesOnly(object));
        Engine::GameObject& built = Engine::ObjectBuilder::Instantiate(world, tmpl, nullptr);
        Walk(object, built, object.value("name", "?"), -1);
    }
    ASSERT_FALSE(standing.empty()) << "nothing stands in " << GetParam();

    for (auto look : {Gameplay::WorldLook::Kind::Day, Gameplay::WorldLook::Kind::Depot,
                      Gameplay::WorldLook::Kind::Night}) {
        std::string lookName(Gameplay::WorldLook::NameOf(look));
        for (Collider& c : colliders) {
            c.Min = glm::vec2(1e9f);
            c.Max = glm::vec2(-1e9f);
            c.Reach = 0.0f;
            c.Drawn = false;
        }
        for (const Standing& s : standing) {
            if (s.Owner < 0) {
                // Drawn on an object that does not collide: it must stand on something that does.
                bool covered = false;
                for (const Collider& c : colliders) {
                    std::vector<glm::vec2> corners = Drawn(s, c, look);
                    covered = covered || std::all_of(corners.begin(), corners.end(),
                                                     [&](glm::vec2 p) { return Inside(c, p); });
                }
                EXPECT_TRUE(covered) << s.Path << " (" << lookName << ") is drawn standing but nothing collides there";
                continue;
            }
            Collider& c = colliders[static_cast<std::size_t>(s.Owner)];
            for (glm::vec2 p : Drawn(s, c, look)) {
                EXPECT_TRUE(Inside(c, p)) << s.Path << " (" << lookName << ") is drawn at " << p.x << ", " << p.y
                                          << " beyond its collider on " << c.Path;
                c.Min = glm::min(c.Min, p);
                c.Max = glm::max(c.Max, p);
                c.Reach = std::max(c.Reach, glm::length(p));
                c.Drawn = true;
            }
        }
        for (const Collider& c : colliders) {
            if (!c.Drawn) {
                continue;  // an invisible wall is the level's own choice; this compares drawings
            }
            if (c.Circle) {
                EXPECT_GE(c.Reach, c.Half.x * 0.98f - SLACK) << c.Path << " (" << lookName << ") collides beyond its drawing";
            } else {
                EXPECT_TRUE(c.Min.x <= -c.Half.x + SLACK && c.Max.x >= c.Half.x - SLACK && c.Min.y <= -c.Half.y + SLACK &&
                            c.Max.y >= c.Half.y - SLACK)
                    << c.Path << " (" << lookName << ") collides beyond its drawing: drawn from " << c.Min.x << ", "
                    << c.Min.y << " to " << c.Max.x << ", " << c.Max.y << " for a collider of half size " << c.Half.x
                    << ", " << c.Half.y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, DrawnOutlineTest, ::testing::ValuesIn(ShippedScenesAndBuses()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : info.param) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

} // namespace
