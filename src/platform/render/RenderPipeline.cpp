/*
 * Makes a frame from the state in the render context. The gate picks one of three paths: count a
 * skip, lay a new interface over the last picture, or make everything again. A whole frame leaves
 * its result in `Shown` and `HasPicture`, which later interface-only frames depend on. The hook on
 * the attached world and a direct `RenderFrame` call run the same function.
 */
#include "platform/render/RenderPipeline.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"

#include <memory>

namespace Engine {
namespace {

// Releases before resizing, since the device image was made at the old size. An image that already
// fits is left alone and keeps its device image.
void FitToScreen(RenderTexture& image) {
    if (image.Width() != Screen::Width() || image.Height() != Screen::Height()) {
        image.Release();
        image.SetSize(Screen::Width(), Screen::Height());
    }
}

RenderPipelineState& State() {
    return RenderContext::Current().Pipeline;
}

void RenderFrameOf(RenderContext& context) {
    RenderPipelineState& s = context.Pipeline;
    RenderPipeline::FrameChange change = s.Gate ? s.Gate() : RenderPipeline::FrameChange::Everything;
    // Neither the interface drawer nor the presenter runs on this path, and `Frames` does not
    // advance.
    if (change == RenderPipeline::FrameChange::Nothing) {
        ++s.Skipped;
        return;
    }
    // Measured before `FitToScreen` can alter the images: if the screen went from 1280 to 1920
    // wide, the kept picture no longer fits and the frame is made whole.
    bool sameSize = s.Shown->Width() == Screen::Width() && s.Shown->Height() == Screen::Height();
    // `HasPicture` alone is not enough, because the device image can be released while the flag
    // stays set; `IsCreated` catches that.
    if (change == RenderPipeline::FrameChange::InterfaceOnly && s.HasPicture && s.Shown->IsCreated() &&
        s.Interface && sameSize) {
        s.Interface(*s.Shown);
        if (s.Presenter) {
            s.Presenter(*s.Shown);
        }
        // Such a frame counts in both totals, so `Frames` includes the interface-only ones but not
        // the skipped ones.
        ++s.InterfaceOnly;
        ++s.Frames;
        return;
    }
    // The screen image is made by the first after-render hook that writes it (a blit into a
    // texture creates its image): without one it takes no memory.
    FitToScreen(s.WorldImage);
    FitToScreen(s.ScreenImage);
    if (Camera* camera = Camera::Main()) {
        Graphics::Clear(s.WorldImage, camera->BackgroundColor());
        if (s.Drawer) {
            s.Drawer(*camera, s.WorldImage);
        }
        // The address of the returned image is kept, as the interface drawer, the presenter and
        // later interface-only frames all work on it.
        s.Shown = &camera->RenderImage(s.WorldImage, s.ScreenImage);
    } else {
        Graphics::Clear(s.WorldImage, Color::Black());
        s.Shown = &s.WorldImage;
    }
    // The second views (picture-in-picture), after the main one: the world drawer may reuse
    // what it worked out for the main view.
    Camera::TargetCameras(s.TargetCameras);
    for (Camera* target : s.TargetCameras) {
        // A camera that does not take its turn is passed over before the clear, so its texture
        // keeps its earlier pixels.
        if (!target->TakeTargetTurn()) {
            continue;
        }
        RenderTexture& texture = *target->TargetTexture();
        Graphics::Clear(texture, target->BackgroundColor());
        if (s.Drawer) {
            s.Drawer(*target, texture);
        }
        ++s.TargetRenders;
    }
    // From here on an interface-only frame may reuse the picture, until another world is attached
    // or this one ends.
    s.HasPicture = true;
    if (s.Interface) {
        s.Interface(*s.Shown);
    }
    if (s.Presenter) {
        s.Presenter(*s.Shown);
    }
    ++s.Frames;
}

} // namespace

void RenderPipeline::AttachTo(World& world) {
    // Takes the context from the world itself rather than the current one, and the hook below
    // holds that context by reference.
    RenderContext& context = world.Context().Render();
    RenderPipelineState& s = context.Pipeline;
    if (s.AttachedWorld == &world) {
        return;
    }
    // The old hook goes while `Hook` still holds its number; left in place, the earlier world
    // would go on rendering into the same images.
    if (s.AttachedWorld) {
        s.AttachedWorld->RemoveFrameHook(s.Hook);
    }
    s.Hook = world.AddFrameHook(FramePhase::Render, [&context] { RenderFrameOf(context); });
    s.AttachedWorld = &world;
    // The last picture belongs to the world attached before, so the next frame the gate lets
    // through is made whole.
    s.HasPicture = false;
}

// Uses `TryCurrent`, so it answers null without an engine context, where the accessors going
// through `State` throw.
World* RenderPipeline::AttachedWorld() {
    const RenderContext* context = RenderContext::TryCurrent();
    return context ? context->Pipeline.AttachedWorld : nullptr;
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
    RenderFrameOf(RenderContext::Current());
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

uint64_t RenderPipeline::FramesInterfaceOnly() {
    return State().InterfaceOnly;
}

RenderTexture& RenderPipeline::ShownImage() {
    return *State().Shown;
}

uint64_t RenderPipeline::TargetCameraRenders() {
    return State().TargetRenders;
}

uint64_t RenderPipeline::FramesRendered() {
    return State().Frames;
}

} // namespace Engine
