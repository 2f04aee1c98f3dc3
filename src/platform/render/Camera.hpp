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
/// A camera with a target texture ("targetTexture") is a second view: it is never the main
/// camera; each frame the whole picture is made, while it is active and enabled, the pipeline
/// clears its texture to the background and draws the world into it as this camera sees it
/// (no after-render hooks), after the main camera. An interface Image showing that texture as
/// its picture then shows the view live (a picture-in-picture).
///
/// Authored fields: "background" — the colour the world image is cleared to before the world
/// is drawn (default black); "targetTexture" — a RenderTexture asset id (default none);
/// "renderEvery" — 1 to 60, default 1.
class Camera final : public Behaviour {
    BUSBAY_COMPONENT(Camera)
public:
    void LoadFields(const JsonFields& fields) override;

    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(Color color) { _background = color; }

    /// The texture this camera renders into instead of the screen; null for the main view.
    RenderTexture* TargetTexture() const { return _targetTexture; }
    void SetTargetTexture(RenderTexture* texture) { _targetTexture = texture; }
    int RenderEvery() const { return _renderEvery; }
    /// 1 to 60; throws std::invalid_argument otherwise.
    void SetRenderEvery(int frames);
    /// For the pipeline: whether this whole frame draws the target picture (and counts it).
    bool TakeTargetTurn();
    /// Whether the target picture missed a whole frame since it was last drawn.
    bool TargetPictureBehind() const { return _targetFramesSkipped > 0; }

    /// The camera the world is shown through: the first of the active-and-enabled cameras
    /// without a target texture, in the order they became so; null when there is none.
    static Camera* Main();
    /// The active-and-enabled cameras with a target texture, in the order they became so.
    static void TargetCameras(std::vector<Camera*>& out);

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
    RenderTexture* _targetTexture = nullptr;
    int _renderEvery = 1;
    int _targetFramesSkipped = 0;
    bool _targetDrawn = false;
    /// Listeners whose failure has been logged already (one that is gone reads as none).
    std::vector<Ref<Component>> _failedListeners;
    /// The context whose camera list holds this camera while it is enabled.
    RenderContext* _context = nullptr;
    /// Reused by every RenderImage, so a frame allocates nothing here.
    std::vector<Component*> _components;
    /// The object's after-render hooks, found again only when its components change.
    std::vector<std::pair<Component*, IRenderImageListener*>> _hooks;
    uint32_t _hooksFor = UINT32_MAX;
    std::vector<std::pair<Component*, IRenderImageListener*>> _listeners;
};

} // namespace Engine
