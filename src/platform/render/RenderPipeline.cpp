#include "platform/render/RenderPipeline.hpp"

#include "platform/engine/WorldAttachment.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"

#include <memory>

namespace Engine {
namespace {

struct PipelineState;
PipelineState& State();

struct PipelineState {
    RenderTexture WorldImage{Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT};
    RenderTexture ScreenImage{Screen::DEFAULT_WIDTH, Screen::DEFAULT_HEIGHT};
    RenderPipeline::WorldDrawer Drawer;
    RenderPipeline::Presenter Presenter;
    RenderPipeline::InterfaceDrawer Interface;
    /// Renders in the render step of one world; the images go with that world.
    WorldAttachment Attachment{FramePhase::Render, [](World&) { RenderPipeline::RenderFrame(); },
                               [] {
                                   PipelineState& s = State();
                                   s.WorldImage.Release();
                                   s.ScreenImage.Release();
                               }};
    uint64_t Frames = 0;
    uint64_t Skipped = 0;
    RenderPipeline::FrameGate Gate;
    RenderTexture* Shown = &ScreenImage;
};

PipelineState& State() {
    static PipelineState state;
    return state;
}

void FitToScreen(RenderTexture& image) {
    if (image.Width() != Screen::Width() || image.Height() != Screen::Height()) {
        image.Release();
        image.SetSize(Screen::Width(), Screen::Height());
    }
}

} // namespace

void RenderPipeline::AttachTo(World& world) {
    State().Attachment.AttachTo(world);
}

World* RenderPipeline::AttachedWorld() {
    return State().Attachment.AttachedWorld();
}

void RenderPipeline::SetWorldDrawer(WorldDrawer drawer) {
    State().Drawer = std::move(drawer);
}

void RenderPipeline::SetPresenter(Presenter presenter) {
    State().Presenter = std::move(presenter);
}

void RenderPipeline::SetInterfaceDrawer(InterfaceDrawer drawer) {
    State().Interface = std::move(drawer);
}

void RenderPipeline::RenderFrame() {
    PipelineState& s = State();
    if (s.Gate && !s.Gate()) {
        ++s.Skipped;
        return;
    }
    FitToScreen(s.WorldImage);
    FitToScreen(s.ScreenImage);
    if (Camera* camera = Camera::Main()) {
        Graphics::Clear(s.WorldImage, camera->BackgroundColor());
        if (s.Drawer) {
            s.Drawer(*camera, s.WorldImage);
        }
        s.Shown = &camera->RenderImage(s.WorldImage, s.ScreenImage);
    } else {
        Graphics::Clear(s.ScreenImage, Color::Black());
        s.Shown = &s.ScreenImage;
    }
    if (s.Interface) {
        s.Interface(*s.Shown);
    }
    if (s.Presenter) {
        s.Presenter(*s.Shown);
    }
    ++s.Frames;
}

RenderTexture& RenderPipeline::WorldImage() {
    return State().WorldImage;
}

RenderTexture& RenderPipeline::ScreenImage() {
    return State().ScreenImage;
}

void RenderPipeline::SetFrameGate(FrameGate gate) {
    State().Gate = std::move(gate);
}

uint64_t RenderPipeline::FramesSkipped() {
    return State().Skipped;
}

RenderTexture& RenderPipeline::ShownImage() {
    return *State().Shown;
}

uint64_t RenderPipeline::FramesRendered() {
    return State().Frames;
}

} // namespace Engine
