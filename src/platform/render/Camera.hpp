#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Color.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {

class IRenderImageListener;
struct RenderContext;
class RenderTexture;

/// The camera the world is rendered through, on the object whose transform is the view (the
/// follow camera rig's object). Each frame, in the Render phase, the render pipeline draws the
/// world as the main camera sees it into a world image and calls `RenderImage`, which runs the
/// after-render hooks of the camera's object (`IRenderImageListener`) to make the screen image.
///
/// Becoming active and enabled attaches the render pipeline to the current world
/// (`RenderPipeline::AttachTo`), so a headless run with a camera renders every frame too.
///
/// Authored fields: "background" — the colour the world image is cleared to before the world
/// is drawn (default black).
class Camera final : public Behaviour {
    BUSBAY_COMPONENT(Camera)
public:
    void LoadFields(const JsonFields& fields) override;

    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Color color) { _background = color; }

    /// The camera the world is shown through: the first of the active-and-enabled cameras in
    /// the order they became so; null when there is none.
    static Camera* Main();

    /// The after-render step: `worldImage` holds the world as this camera rendered it;
    /// `screenImage` receives the picture to show. Calls the object's active-and-enabled
    /// listeners in component order, chaining them through temporary textures of the world
    /// image's size (returned before this returns); listeners that change nothing this frame
    /// are skipped, and with none left the world image is shown as it is. A listener that throws is logged
    /// (once per listener) and its source is copied to its destination unchanged, so the picture still
    /// arrives. Returns the image to show: `screenImage`, or `worldImage` itself when no listener changes the
    /// picture this frame (no copy is made then).
    RenderTexture& RenderImage(RenderTexture& worldImage, RenderTexture& screenImage);
    /// How many of the object's active after-render hooks change the picture this frame.
    int ImageEffectCount() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Color _background = Color::Black();
    /// Listeners whose failure has been logged already (instance ids).
    std::vector<uint64_t> _failedListeners;
    /// The context whose camera list holds this camera while it is enabled.
    RenderContext* _context = nullptr;
    /// Reused by every RenderImage, so a frame allocates nothing here.
    std::vector<Component*> _components;
    std::vector<std::pair<Component*, IRenderImageListener*>> _listeners;
};

} // namespace Engine
