#pragma once

#include "harness/TempDir.hpp"
#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/assets/ObjectBuilder.hpp"
#include "platform/di/DiContainer.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Scene.hpp"
#include "platform/engine/SceneManager.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "ui/UIManager.hpp"
#include "ui/base/AnimatedScreen.hpp"
#include "ui/base/AppearingScreen.hpp"
#include "ui/base/InstantScreen.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace UITest {

/// Every hook, activation and visibility change of the test screens, as "Object:What".
inline std::vector<std::string> g_calls;

/// Records what a screen of kind `Base` goes through into `g_calls`.
template <class Base>
class Recording : public Base {
protected:
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnShowStart() override { Record("OnShowStart"); }
    void OnShown() override { Record("OnShown"); }
    void OnHideStart() override { Record("OnHideStart"); }
    void OnHidden() override { Record("OnHidden"); }
    void Awake() override {
        Base::Awake();
        this->VisibilityChanged.SubscribeCallable(
            this, 0, [this](bool visible) { Record(visible ? "Visible" : "Hidden"); });
    }
    void OnDestroy() override {
        this->VisibilityChanged.UnsubscribeCallable(this, 0);
        Base::OnDestroy();
    }

public:
    void Record(const std::string& what) { g_calls.push_back(this->GetGameObject().Name() + ":" + what); }
};

class TestInstantScreen final : public Recording<UI::Base::InstantScreen> {
    BUSBAY_COMPONENT(TestInstantScreen)
};
class TestAppearingScreen final : public Recording<UI::Base::AppearingScreen> {
    BUSBAY_COMPONENT(TestAppearingScreen)
};
class TestAnimatedScreen final : public Recording<UI::Base::AnimatedScreen> {
    BUSBAY_COMPONENT(TestAnimatedScreen)
};

/// A persistent interface root built from a scene description, with the screens' bindings
/// installed into `container` before injection, on a world at 60 frames a second.
class UIFixture : public Testing::WorldFixture {
protected:
    UIFixture() {
        g_calls.clear();
        world.SetInjector([this](Engine::Component& c) { c.Inject(container); });
    }
    ~UIFixture() override {
        world.Shutdown();
        g_calls.clear();
    }

    /// Builds the root: `children` are the root's child objects (a JSON list without brackets)
    /// and `context` the UIContext's fields; then runs the first frame and forgets its calls.
    void BuildRoot(const std::string& children, const std::string& context = "{}") {
        // The root is built into the scene the world starts with (outside the build list), so
        // the build list's scenes load around it as they do around the game's persistent root.
        dir.Write("scenes/" + world.ActiveScene().Name() + ".json", R"({"objects":[{"name":"UI","components":[
            {"type":"UIManager","fields":{"_context":"UI"}},
            {"type":"UIContext","fields":)" + context + R"(}],
          "children":[)" + children + "]}]}");
        dir.Write("scenes/build.json", R"({"scenes":["Startup","Menu","Level"]})");
        for (const char* scene : {"Startup", "Menu", "Level"}) {
            dir.Write(std::string("scenes/") + scene + ".json", R"({"objects":[]})");
        }
        world.Scenes().SetBuildList(assets.BuildList());
        world.Scenes().SetStagedSceneBuilder([this](Engine::World& w, Engine::Scene& s) {
            return Engine::ObjectBuilder::BeginScene(w, s, assets, &container);
        });
        Engine::ObjectBuilder::BuildScene(world, world.ActiveScene(), assets, &container);
        manager = UI::UIManager::Instance();
        if (!manager) {
            throw std::logic_error("no UIManager in the test root");
        }
        Step();
        startCalls = std::exchange(g_calls, {});
    }

    template <class T>
    T& Screen(const std::string& name) const {
        Engine::Transform* at = manager->GetTransform().Find(name);
        T* screen = at ? at->GetGameObject().GetComponent<T>() : nullptr;
        if (!screen) {
            throw std::logic_error("no " + std::string(T::TYPE_NAME) + " at UI/" + name);
        }
        return *screen;
    }

    /// Steps until `done` holds (at most `limit` frames); the frames it took.
    template <class F>
    int StepUntil(F done, int limit = 600) {
        int frames = 0;
        while (!done() && frames < limit) {
            Step();
            ++frames;
        }
        return frames;
    }

    /// The calls since the last take.
    static std::vector<std::string> Take() { return std::exchange(g_calls, {}); }

    Testing::TempDir dir;
    Engine::AssetDatabase assets{dir.Path()};
    Engine::DiContainer container;
    UI::UIManager* manager = nullptr;
    std::vector<std::string> startCalls;
};

} // namespace UITest
