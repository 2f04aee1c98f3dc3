#include "gameplay/PressableBtn.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/input/Input.hpp"
#include "platform/ui/Image.hpp"

namespace Gameplay {
namespace {

void ReadSprite(const Engine::JsonFields& fields, const std::string& key, PressableBtn::Sprite& out) {
    if (!fields.Has(key)) {
        return;
    }
    Engine::JsonFields sprite = fields.At(key);
    sprite.ExpectObject();
    sprite.Read("color", out.Color);
    sprite.Read("outlineColor", out.OutlineColor);
    sprite.Read("outlineWidth", out.OutlineWidth);
    if (!(out.OutlineWidth >= 0.0f)) {
        sprite.Fail("outlineWidth", "a width of 0 or more reference pixels");
    }
    sprite.Read("picture", out.Picture);
    out.Given = true;
}

} // namespace

REGISTER_COMPONENT(PressableBtn)

void PressableBtn::LoadFields(const Engine::JsonFields& fields) {
    ReadSprite(fields, "_normalSprite", _normalSprite);
    ReadSprite(fields, "_pressedSprite", _pressedSprite);
    fields.Read("_image", _image);
}

void PressableBtn::Awake() {
    Show(_normalSprite);
}

void PressableBtn::OnDisable() {
    SetPressed(false);
}

void PressableBtn::Update() {
    // The pointer-up of a finger can be lost (a touch cancelled by the system, the window
    // losing it): with nothing on the screen and the mouse up, nothing can be holding it.
    if (_isPressed && Engine::Input::TouchCount() == 0 && !Engine::Input::GetMouseButton(0)) {
        SetPressed(false);
    }
}

void PressableBtn::OnPointerDown(const Engine::PointerEvent& event) {
    _pointerId = event.PointerId;
    SetPressed(true);
}

void PressableBtn::OnPointerUp(const Engine::PointerEvent& event) {
    if (event.PointerId == _pointerId) {
        SetPressed(false);
    }
}

void PressableBtn::OnPointerExit(const Engine::PointerEvent& event) {
    // The idle mouse wandering off says nothing about the finger that holds the button.
    if (event.PointerId == _pointerId) {
        SetPressed(false);
    }
}

void PressableBtn::SetPressed(bool pressed) {
    if (pressed == _isPressed) {
        return;
    }
    _isPressed = pressed;
    Show(pressed ? _pressedSprite : _normalSprite);
    StateChanged.Invoke(_isPressed);
}

void PressableBtn::Show(const Sprite& sprite) {
    Engine::Image* image = _image.Get();
    if (!image || !sprite.Given) {
        return;
    }
    image->SetThemeColor(sprite.Color);
    image->SetOutline(sprite.OutlineColor, sprite.OutlineWidth);
    image->SetPicture(sprite.Picture);
}

} // namespace Gameplay
