#pragma once

#include "harness/WorldFixture.hpp"
#include "platform/assets/AssetDatabase.hpp"
#include "platform/backends/headless/HeadlessRenderDevice.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/InputState.hpp"
#include "platform/render/HeadlessRenderFixture.hpp"
#include "platform/render/Screen.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiSystem.hpp"
#include "platform/ui/UiTheme.hpp"

#include <string>

#ifndef BUSBAY_SOURCE_ASSETS
#define BUSBAY_SOURCE_ASSETS "assets"
#endif

namespace Testing {

/// The game's own theme (palette, sizes, the Inter and icon faces), read once for the tests.
inline const Engine::UiTheme& GameTheme() {
    static Engine::AssetDatabase assets(BUSBAY_SOURCE_ASSETS);
    return assets.Get<Engine::UiTheme>("ui/theme");
}

/// A world with a UI system on the headless device, an input state the tests feed, and helpers
/// that build interface objects. `Frame()` runs one frame: the UI takes the input given since
/// the last frame, then the edges are forgotten.
class UiFixture : public WorldFixture {
protected:
    UiFixture() {
        Engine::Input::SetState(&input);
        ui.SetTheme(&GameTheme());
        ui.HookInput();
    }

    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Step();
            input.BeginFrame();
        }
    }

    /// A canvas filling the screen (reference 1920 × 1080).
    Engine::GameObject& MakeCanvas(const std::string& name = "UI") {
        Engine::GameObject& o = world.CreateGameObject(name);
        o.AddComponent<Engine::RectTransform>();
        o.AddComponent<Engine::Canvas>();
        return o;
    }

    /// An interface object at `position` from the parent's top-left (pivot top-left).
    Engine::GameObject& Make(const std::string& name, Engine::GameObject& parent, glm::vec2 position,
                             glm::vec2 size) {
        Engine::GameObject& o = world.CreateGameObject(name, &parent.GetTransform());
        auto& rect = o.AddComponent<Engine::RectTransform>();
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetPivot({0.0f, 0.0f});
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return o;
    }

    /// A button with a plain image; counts its clicks into `clicks`.
    Engine::Button& MakeButton(const std::string& name, Engine::GameObject& parent, glm::vec2 position,
                               glm::vec2 size, int* clicks = nullptr) {
        Engine::GameObject& o = Make(name, parent, position, size);
        o.AddComponent<Engine::Image>();
        auto& button = o.AddComponent<Engine::Button>();
        if (clicks) {
            button.Clicked.Add([clicks] { ++*clicks; });
        }
        return button;
    }

    /// The mouse pressed and released at `at` (screen pixels) in one frame.
    void ClickAt(glm::vec2 at) {
        input.SetMousePosition(at);
        input.MouseButtonDown(Engine::MouseButton::Left);
        input.MouseButtonUp(Engine::MouseButton::Left);
        Frame();
    }

    static glm::vec2 CentreOf(Engine::GameObject& o) {
        return o.GetComponent<Engine::RectTransform>()->ScreenRect().Centre();
    }

    HeadlessRender render;
    Engine::InputState input;
    Engine::UiSystem ui{world};
};

} // namespace Testing
