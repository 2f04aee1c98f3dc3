#include "platform/render/Camera.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/ShapeRenderer.hpp"
#include "platform/ui/UiFixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;

// A behaviour that logs its Update into a shared list, so the frame's order of updates shows.
class Counted final : public Engine::Behaviour {
    BUSBAY_COMPONENT(Counted)
public:
    explicit Counted(std::vector<std::string>& log)
        : _log(&log) {}

protected:
    void Update() override { _log->push_back(Name()); }

private:
    std::vector<std::string>* _log;
};

// Runs `action` once, in the Update of the first behaviour of the frame.
class MidFrame final : public Engine::Behaviour {
    BUSBAY_COMPONENT(MidFrame)
public:
    std::function<void()> Action;
    int ExecutionOrder() const override { return -1000; }

protected:
    void Update() override {
        if (auto action = std::exchange(Action, nullptr)) {
            action();
        }
    }
};

enum class Kind { Canvas, Camera, Renderer, Behaviour };
enum class Change { DisableComponent, DeactivateObject, EnableAgain, Destroy, MoveToFront };

struct Case {
    const char* Name;
    Kind What;
    Change How;
    /// The order the frame visits the three objects' components in, after the change.
    const char* Expected;
};

class EnabledListsTest : public Testing::UiFixture, public ::testing::WithParamInterface<Case> {
protected:
    Engine::Component& Add(Kind kind, GameObject& o) {
        switch (kind) {
        case Kind::Canvas:
            o.AddComponent<Engine::RectTransform>();
            return o.AddComponent<Engine::Canvas>();
        case Kind::Camera:
            return o.AddComponent<Engine::Camera>();
        case Kind::Renderer:
            return o.AddComponent<Engine::ShapeRenderer>();
        case Kind::Behaviour:
            return o.AddComponent<Counted>(updates);
        }
        throw std::logic_error("kind");
    }

    /// The objects whose components of `kind` the last frame visited, in the order it did.
    std::string Visited(Kind kind) {
        std::vector<std::string> names;
        switch (kind) {
        case Kind::Canvas:
            for (const Engine::UiNode& node : ui.Nodes()) {
                if (auto* canvas = node.Object->GetComponent<Engine::Canvas>(); canvas && canvas->Enabled()) {
                    names.push_back(node.Object->Name());
                }
            }
            break;
        case Kind::Camera:
            for (Engine::Camera* camera : Engine::RenderContext::Current().EnabledCameras) {
                names.push_back(camera->Name());
            }
            break;
        case Kind::Renderer:
            for (Engine::Component* c : world.Enabled(Engine::Renderer::Kind())) {
                names.push_back(c->Name());
            }
            break;
        case Kind::Behaviour:
            names = updates;
            break;
        }
        std::string out;
        for (const std::string& name : names) {
            out += (out.empty() ? "" : " ") + name;
        }
        return out;
    }

    std::vector<std::string> updates;
};

TEST_P(EnabledListsTest, AChangeMidFrameKeepsTheFramesOrder) {
    const Case& c = GetParam();
    // A holds B as a child, so hierarchy order and creation order differ from the roots' order
    // once C moves to the front.
    GameObject& a = world.CreateGameObject("A");
    GameObject& b = world.CreateGameObject("B", &a.GetTransform());
    GameObject& cObject = world.CreateGameObject("C");
    std::vector<Engine::Component*> parts{&Add(c.What, a), &Add(c.What, b), &Add(c.What, cObject)};
    auto& trigger = world.CreateGameObject("Trigger").AddComponent<MidFrame>();
    Frame(2);

    auto* bPart = dynamic_cast<Engine::Behaviour*>(parts[1]);
    ASSERT_NE(bPart, nullptr);
    switch (c.How) {
    case Change::DisableComponent:
        trigger.Action = [&] { bPart->SetEnabled(false); };
        break;
    case Change::DeactivateObject:
        trigger.Action = [&] { b.SetActive(false); };
        break;
    case Change::EnableAgain:
        // Off at once, back on mid-frame: it takes its old place.
        bPart->SetEnabled(false);
        trigger.Action = [&] { bPart->SetEnabled(true); };
        break;
    case Change::Destroy:
        trigger.Action = [&] { Engine::Destroy(b); };
        break;
    case Change::MoveToFront:
        trigger.Action = [&] { cObject.GetTransform().SetSiblingIndex(0); };
        break;
    }
    updates.clear();
    Frame();
    updates.clear();
    Frame();
    EXPECT_EQ(Visited(c.What), c.Expected);
}

// Canvases and renderers are visited in hierarchy order (B lies inside A: the interface lays B
// out within A's walk, so an enabled B shows right after A); cameras in the order they were enabled (the
// first without a target is the main one); behaviours update in the order their Start ran, a behaviour
// enabled again in its old place.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EnabledListsTest,
    ::testing::Values(Case{"CanvasDisabled", Kind::Canvas, Change::DisableComponent, "A C"},
                      Case{"CanvasDeactivated", Kind::Canvas, Change::DeactivateObject, "A C"},
                      Case{"CanvasEnabledAgain", Kind::Canvas, Change::EnableAgain, "A B C"},
                      Case{"CanvasDestroyed", Kind::Canvas, Change::Destroy, "A C"},
                      Case{"CanvasMovedToFront", Kind::Canvas, Change::MoveToFront, "C A B"},
                      Case{"CameraDisabled", Kind::Camera, Change::DisableComponent, "A C"},
                      Case{"CameraDeactivated", Kind::Camera, Change::DeactivateObject, "A C"},
                      Case{"CameraEnabledAgain", Kind::Camera, Change::EnableAgain, "A C B"},
                      Case{"CameraDestroyed", Kind::Camera, Change::Destroy, "A C"},
                      Case{"CameraMovedToFront", Kind::Camera, Change::MoveToFront, "A B C"},
                      Case{"RendererDisabled", Kind::Renderer, Change::DisableComponent, "A C"},
                      Case{"RendererDeactivated", Kind::Renderer, Change::DeactivateObject, "A C"},
                      Case{"RendererEnabledAgain", Kind::Renderer, Change::EnableAgain, "A B C"},
                      Case{"RendererDestroyed", Kind::Renderer, Change::Destroy, "A C"},
                      Case{"RendererMovedToFront", Kind::Renderer, Change::MoveToFront, "C A B"},
                      Case{"BehaviourDisabled", Kind::Behaviour, Change::DisableComponent, "A C"},
                      Case{"BehaviourDeactivated", Kind::Behaviour, Change::DeactivateObject, "A C"},
                      Case{"BehaviourEnabledAgain", Kind::Behaviour, Change::EnableAgain, "A B C"},
                      Case{"BehaviourDestroyed", Kind::Behaviour, Change::Destroy, "A C"},
                      Case{"BehaviourMovedToFront", Kind::Behaviour, Change::MoveToFront, "A B C"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

} // namespace
