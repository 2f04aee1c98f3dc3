#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

class Camera;
class RenderTexture;
class World;

/// How each frame's picture is made, in the frame's Render phase (step 8: world, after-render
/// hooks, UI). Attached to one world at a time; each frame it:
/// 1. sizes its world image and screen image to the screen (`Screen`), releasing and resizing
///    them when the screen changed (the screen image is only made once an after-render hook
///    writes it);
/// 2. with a main camera (`Camera::Main()`): clears the world image to the camera's background,
///    lets the world drawer draw the world into it, and runs the camera's after-render step
///    (`Camera::RenderImage(worldImage, screenImage)`), which makes the screen image — or, when
///    no after-render hook changes the picture, leaves the world image to be shown as it is;
///    with no camera, clears the world image to black, draws no world and shows that; then each camera
///    with a target texture has its texture cleared and the world drawn into it;
/// 3. lets the interface drawer draw the UI over the image to show;
/// 4. hands that image to the presenter, which shows it.
///
/// Headless runs set neither drawer nor presenter: the images stay flat colours and only the
/// blits are recorded. The desktop sets both and attaches the pipeline to its world before the
/// first frame; the first enabled camera attaches it otherwise. Its state lives in the current
/// engine context (`EngineContext`). Main thread only.
class RenderPipeline {
public:
    /// Draws the world as `camera` sees it into `worldImage` (already cleared).
    using WorldDrawer = std::function<void(Camera& camera, RenderTexture& worldImage)>;
    /// Shows the frame's finished picture.
    using Presenter = std::function<void(RenderTexture& screenImage)>;
    /// Draws the interface over the screen image (the UI system of the world).
    using InterfaceDrawer = std::function<void(RenderTexture& screenImage)>;

    RenderPipeline() = delete;

    /// Makes `world`'s frames render (cameras do this themselves); nothing happens if it
    /// already does. A world attached before stops rendering. The attachment ends with the
    /// world, and the two images are released then.
    static void AttachTo(World& world);
    /// The world whose frames render, or null.
    static World* AttachedWorld();

    /// Null for none. Kept by the current engine context, across the worlds that use it.
    static void SetWorldDrawer(WorldDrawer drawer);
    static void SetPresenter(Presenter presenter);
    static void SetInterfaceDrawer(InterfaceDrawer drawer);
    /// What a frame would change on screen, as the gate sees it.
    enum class FrameChange {
        /// Nothing: the frame's picture is not made, and the last one stays shown.
        Nothing,
        /// Only the interface: the last picture of the world is kept (no clear, no world
        /// drawing, no after-render hooks) and the interface drawer lays the new interface over
        /// it. Only for an interface drawn with `Graphics::DrawInterface` on a device that keeps
        /// it apart from the picture (the desktop's). Made as `Everything` when there is no
        /// such picture yet, no interface drawer, or the screen's size changed.
        InterfaceOnly,
        /// The whole frame is made.
        Everything,
    };
    /// Asked first, each frame. Null: every frame is made whole.
    using FrameGate = std::function<FrameChange()>;
    static void SetFrameGate(FrameGate gate);
    /// Frames the gate skipped since the run began.
    static uint64_t FramesSkipped();
    /// Frames that only laid a new interface over the last picture, since the run began.
    static uint64_t FramesInterfaceOnly();

    /// One frame's picture, as the Render phase makes it (callable directly, e.g. for a
    /// screenshot outside the frame).
    static void RenderFrame();

    /// The images of the last rendered frame (created by the first frame).
    static RenderTexture& WorldImage();
    static RenderTexture& ScreenImage();
    /// The image the last frame showed: the screen image, or the world image when no
    /// after-render hook changed the picture or there was no camera.
    static RenderTexture& ShownImage();
    /// Frames rendered since the run began.
    static uint64_t FramesRendered();
    /// Pictures drawn by cameras with a target texture (second views) since the run began.
    static uint64_t TargetCameraRenders();
};

} // namespace Engine
