#pragma once

#include "platform/engine/EngineContext.hpp"
#include "platform/render/IRenderDevice.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Camera;
class World;

/// A texture of the temporary pool (`RenderTexture::GetTemporary`).
struct TemporaryRenderTexture {
    std::unique_ptr<RenderTexture> Texture;
    bool InUse = false;
    /// When it was last handed back, in returns counted; the smallest is unused the longest.
    uint64_t ReturnedAt = 0;
};

/// How the frame's picture is made (`RenderPipeline`).
struct RenderPipelineState {
    RenderTexture WorldImage{Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT};
    RenderTexture ScreenImage{Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT};
    RenderPipeline::WorldDrawer Drawer;
    RenderPipeline::Presenter Presenter;
    RenderPipeline::InterfaceDrawer Interface;
    RenderPipeline::FrameGate Gate;
    /// The world whose render step runs the pipeline, and the hook there.
    World* AttachedWorld = nullptr;
    int Hook = 0;
    uint64_t Frames = 0;
    uint64_t Skipped = 0;
    /// Frames that laid a new interface over the last picture without making it again.
    uint64_t InterfaceOnly = 0;
    RenderTexture* Shown = &ScreenImage;
    /// Whether `Shown` holds a whole frame's picture (world and after-render hooks).
    bool HasPicture = false;
    /// Pictures drawn by cameras with a target texture, and the list reused each frame.
    uint64_t TargetRenders = 0;
    std::vector<Camera*> TargetCameras;
};

/// The rendering part of an engine context: the device, the screen's size, the enabled
/// cameras, every texture with a device image, the temporary pool and the pipeline. When it
/// ends, every texture still holding an image on its device lets go of it.
struct RenderContext final : EngineContextPart {
    RenderContext();
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    /// The current engine context's; throws std::logic_error when there is none.
    static RenderContext& Current();
    static RenderContext* TryCurrent();

    /// The pipeline leaves `world` when it was attached there, and its images go.
    void WorldEnded(World& world) override;
    /// Every device image of this context is released (the free temporaries go too).
    void ReleaseAllDeviceImages();

    // Declared first, so it is the last to go.
    std::unique_ptr<IRenderDevice> Device;
    int ScreenWidth = Screen::DEFAULT_WIDTH;
    int ScreenHeight = Screen::DEFAULT_HEIGHT;
    /// Active-and-enabled cameras, in the order they became so.
    std::vector<Camera*> EnabledCameras;
    /// Every texture with a device image on `Device`.
    std::vector<RenderTexture*> Created;
    std::vector<TemporaryRenderTexture> Temporaries;
    uint64_t TemporaryReturns = 0;
    RenderPipelineState Pipeline;
};

} // namespace Engine
