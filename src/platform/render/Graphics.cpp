/*
 * Runs image operations on the device held by the current render context. Operations that write to
 * a texture first ask it to create its device image and quietly do nothing if that fails, while
 * reading back never creates one. Changing the device releases the images of the old one first.
 */
#include "platform/render/Graphics.hpp"

#include "platform/render/DefaultRenderDevice.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/RenderTexture.hpp"

#include <stdexcept>
#include <string>

namespace Engine {
IRenderDevice& Graphics::Device() {
    return *RenderContext::Current().Device;
}

// Gives null instead of requiring a context, for callers that may run when none exists.
IRenderDevice* Graphics::TryDevice() {
    RenderContext* context = RenderContext::TryCurrent();
    return context ? context->Device.get() : nullptr;
}

void Graphics::SetDevice(std::unique_ptr<IRenderDevice> device) {
    RenderContext& context = RenderContext::Current();
    // Must come before the device is replaced, while the one that owns these images is still
    // there.
    context.ReleaseAllDeviceImages();
    if (!device) {
        device = MakeDefaultRenderDevice();
    }
    context.Device = std::move(device);
}

void Graphics::Blit(RenderTexture& source, RenderTexture& destination, const Material* material, int pass) {
    if (&source == &destination) {
        throw std::invalid_argument("Graphics::Blit: the source and the destination are the same texture");
    }
    // No material and a material without passes both count as 0, which also skips the range check.
    // With 3 passes, -1 to 2 are accepted and 3 throws.
    const int passes = material ? material->PassCount() : 0;
    if (passes > 0 && (pass < -1 || pass >= passes)) {
        throw std::out_of_range("Graphics::Blit: pass " + std::to_string(pass) + " of a material with " +
                                std::to_string(passes) + " passes");
    }
    // Comes after the argument checks, so a rejected call creates no images.
    if (!source.Create() || !destination.Create()) {
        return;
    }
    IRenderDevice& device = Device();
    if (passes == 0) {
        device.Blit(source.DeviceImage(), destination.DeviceImage(), nullptr, -1);
    } else if (pass >= 0) {
        device.Blit(source.DeviceImage(), destination.DeviceImage(), material, pass);
    } else {
        // Each pass reads the same source, not the result of the pass before it.
        for (int p = 0; p < passes; ++p) {
            device.Blit(source.DeviceImage(), destination.DeviceImage(), material, p);
        }
    }
}

void Graphics::Draw(RenderTexture& target, const DrawList& list) {
    if (target.Create()) {
        Device().Draw(target.DeviceImage(), list);
    }
}

void Graphics::DrawInterface(RenderTexture& target, const DrawList& list) {
    if (target.Create()) {
        Device().DrawInterface(target.DeviceImage(), list);
    }
}

void Graphics::Clear(RenderTexture& target, Color color) {
    if (target.Create()) {
        Device().Clear(target.DeviceImage(), color);
    }
}

void Graphics::Upload(RenderTexture& target, const PixelBuffer& pixels) {
    if (target.Create()) {
        Device().Upload(target.DeviceImage(), pixels);
    }
}

PixelBuffer Graphics::ReadPixels(const RenderTexture& target) {
    // The target is const and is not created here, so one without an image gives an empty buffer.
    return target.IsCreated() ? Device().ReadPixels(target.DeviceImage()) : PixelBuffer{};
}

} // namespace Engine
