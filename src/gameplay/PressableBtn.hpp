#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Callbacks.hpp"
#include "platform/engine/Object.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/UiTheme.hpp"

#include <string>

namespace Engine {
class Image;
} // namespace Engine

namespace Gameplay {

/// An on-screen driving button that counts as held for as long as a finger (or the mouse)
/// rests on it, shows its pressed look meanwhile, and reports every change of its held state.
///
/// A pointer going down on it holds it; the pointer going up, or leaving its area, lets go, and
/// so does the button being disabled. A finger that slides off lets go for good: sliding back
/// holds it only on a new press. With several pointers (fingers, the mouse) the one that pressed
/// it last is the one whose up or leaving lets go. Each frame, a button held while no finger is on the screen
/// and the primary mouse button is up lets go too: its pointer-up was lost.
///
/// Authored fields: "_normalSprite", "_pressedSprite" (looks of the image: {"color",
/// "outlineColor", "outlineWidth", "picture"}, each part optional), "_image" (path of the Image
/// that shows them); a look not authored leaves the image as it is. Nothing here is selectable: keyboard and
/// gamepad drive the bus themselves.
class PressableBtn final : public Engine::Behaviour, public Engine::IPointerHandler {
    BUSBAY_COMPONENT(PressableBtn)
public:
    /// One look of the button's image.
    struct Sprite {
        Engine::ThemeColor Color;
        Engine::ThemeColor OutlineColor{Engine::Color{0.0f, 0.0f, 0.0f, 0.0f}};
        float OutlineWidth = 0.0f;
        /// A render texture asset id; empty for a plain shape.
        std::string Picture;
        /// Authored; a look that is not changes nothing.
        bool Given = false;
    };

    void LoadFields(const Engine::JsonFields& fields) override;

    /// Held now. False at creation.
    bool IsPressed() const { return _isPressed; }
    /// Raised with the new held state on every change of it.
    Engine::Callbacks<bool> StateChanged;

    void OnPointerDown(const Engine::PointerEvent& event) override;
    void OnPointerUp(const Engine::PointerEvent& event) override;
    void OnPointerExit(const Engine::PointerEvent& event) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetPressed(bool pressed);
    void Show(const Sprite& sprite);

    bool _isPressed = false;
    /// The pointer that pressed it last.
    int _pointerId = 0;
    Sprite _normalSprite;
    Sprite _pressedSprite;
    Engine::Ref<Engine::Image> _image;
};

} // namespace Gameplay
