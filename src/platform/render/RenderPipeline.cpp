#include "platform/render/RenderPipeline.hpp"

#include "platform/engine/World.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"

#include <memory>

namespace Engine {
namespace {

struct PipelineState {
    RenderTexture WorldImage{Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT};
    RenderTexture ScreenImage{Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT};
    RenderPipeline::WorldDrawer Drawer;
    RenderPipeline::Presenter Presenter;
    World* AttachedWorld = nullptr;
    int Hook = 0;
    /// Counts attachments, so a hook that dies late can tell it is no longer the current one.
    uint64_t Attachment = 0;
    uint64_t Frames = 0;
};

PipelineState& State() {
    static PipelineState state;
    return state;
}

/// Lives inside the world's frame hook: when the world ends, its hooks go, and this tells the
/// pipeline that it is no longer attached.
struct AttachmentGuard {
    explicit AttachmentGuard(uint64_t attachment)
        : Attachment(attachment) {}
    AttachmentGuard(const AttachmentGuard&) = delete;
    AttachmentGuard& operator=(const AttachmentGuard&) = delete;
    ~AttachmentGuard() {
        PipelineState& s = State();
        if (s.Attachment != Attachment) {
            return;
        }
        s.AttachedWorld = nullptr;
        s.Hook = 0;
        s.WorldImage.Release();
        s.ScreenImage.Release();
    }

    uint64_t Attachment;
};

void FitToScreen(RenderTexture& image) {
    if (image.Width() != Screen::Width() || image.Height() != Screen::Height()) {
        image.Release();
        image.SetSize(Screen::Width(), Screen::Height());
    }
}

} // namespace

void RenderPipeline::AttachTo(World& world) {
    PipelineState& s = State();
    if (s.AttachedWorld == &world) {
        return;
    }
    if (s.AttachedWorld) {
        s.AttachedWorld->RemoveFrameHook(s.Hook);
    }
    s.AttachedWorld = &world;
    auto guard = std::make_shared<AttachmentGuard>(++s.Attachment);
    s.Hook = world.AddFrameHook(FramePhase::Render, [guard] { RenderFrame(); });
}

World* RenderPipeline::AttachedWorld() {
    return State().AttachedWorld;
}

void RenderPipeline::SetWorldDrawer(WorldDrawer drawer) {
    State().Drawer = std::move(drawer);
}

void RenderPipeline::SetPresenter(Presenter presenter) {
    State().Presenter = std::move(presenter);
}

void RenderPipeline::RenderFrame() {
    PipelineState& s = State();
    FitToScreen(s.WorldImage);
    FitToScreen(s.ScreenImage);
    if (Camera* camera = Camera::Main()) {
        Graphics::Clear(s.WorldImage, camera->BackgroundColor());
        if (s.Drawer) {
            s.Drawer(*camera, s.WorldImage);
        }
        camera->RenderImage(s.WorldImage, s.ScreenImage);
    } else {
        Graphics::Clear(s.ScreenImage, Color::Black());
    }
    if (s.Presenter) {
        s.Presenter(s.ScreenImage);
    }
    ++s.Frames;
}

RenderTexture& RenderPipeline::WorldImage() {
    return State().WorldImage;
}

RenderTexture& RenderPipeline::ScreenImage() {
    return State().ScreenImage;
}

uint64_t RenderPipeline::FramesRendered() {
    return State().Frames;
}

} // namespace Engine
