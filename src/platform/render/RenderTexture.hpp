#pragma once

#include "platform/assets/AssetRegistry.hpp"
#include "platform/render/IRenderDevice.hpp"

#include <cstddef>

namespace Engine {

struct RenderContext;

/// An image the GPU can draw into and read from: a size in pixels, an optional depth buffer,
/// and — once created — an image on the render device (`Graphics::Device()`).
///
/// Lifetime of the device image: `Create()` makes it (blitting into or out of a texture that
/// has none creates it first); `Release()` frees it, keeping the size, so the next use creates
/// it again; the destructor releases it. The image lives on the device of the engine context
/// current when it was made, and goes when that context ends. Changing the device (`Graphics::SetDevice`)
/// releases every texture's image. The size of a created texture is fixed: `Release()` first, then set the
/// new size.
///
/// Authored as a data asset (`{"type": "RenderTexture", "fields": {"width": 1024,
/// "height": 1024, "depth": 0}}`), shared for the run by everyone who names its id; "depth" is
/// the depth buffer's bits, 0, 16, 24 or 32. Temporary textures for one frame's work come from
/// `GetTemporary` and go back with `ReleaseTemporary`. Main thread only.
class RenderTexture final : public Asset {
    BUSBAY_ASSET(RenderTexture)
public:
    static constexpr int DEFAULT_SIZE = 256;
    /// Free temporaries kept for reuse; returning one more frees the one unused the longest.
    static constexpr size_t MAX_FREE_TEMPORARIES = 8;

    /// DEFAULT_SIZE × DEFAULT_SIZE, no depth buffer, not created.
    RenderTexture();
    /// Throws std::invalid_argument for a size below 1 or depth bits other than 0, 16, 24, 32.
    RenderTexture(int width, int height, int depthBits = 0);
    ~RenderTexture() override;

    /// Pixels.
    int Width() const { return _width; }
    int Height() const { return _height; }
    /// Bits of the depth buffer; 0 for none.
    int DepthBits() const { return _depthBits; }

    /// At least 1. Throws std::logic_error while the texture is created (release it first) and
    /// std::invalid_argument for a size below 1.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    /// 0, 16, 24 or 32; the same rule as the size while created.
    void SetDepthBits(int depthBits);

    /// Makes the device image if there is none. False, logging an error, when the device
    /// could not make it (the texture stays uncreated and blits with it are skipped).
    bool Create();
    /// Frees the device image; nothing happens when there is none.
    void Release();
    bool IsCreated() const { return _image != NO_DEVICE_IMAGE; }
    /// The device image, or NO_DEVICE_IMAGE while not created (for devices and tests).
    DeviceImageId DeviceImage() const { return _image; }

    void LoadFields(const JsonFields& fields) override;

    // Temporary textures -----------------------------------------------------------------------
    /// A created texture of that size and depth for the caller's use until it hands it back with
    /// `ReleaseTemporary`; the pool owns it. A free one of the same size and depth is reused;
    /// its contents are whatever was drawn into it last. Throws like the constructor.
    [[nodiscard]] static RenderTexture& GetTemporary(int width, int height, int depthBits = 0);
    /// Gives a temporary back to the pool. Throws std::invalid_argument for a texture that is
    /// not a temporary in use.
    static void ReleaseTemporary(RenderTexture& texture);
    /// Temporaries the pool owns (in use and free) and those in use.
    static size_t TemporaryCount();
    static size_t TemporariesInUse();
    /// Frees every temporary not in use.
    static void ClearFreeTemporaries();

private:
    friend class Graphics;
    friend struct RenderContext;

    void ExpectNotCreated(const char* operation) const;

    int _width = DEFAULT_SIZE;
    int _height = DEFAULT_SIZE;
    int _depthBits = 0;
    DeviceImageId _image = NO_DEVICE_IMAGE;
    /// The context whose device holds the image, while there is one.
    RenderContext* _context = nullptr;
};

} // namespace Engine
