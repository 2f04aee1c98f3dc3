#include "platform/render/RenderTexture.hpp"

#include "platform/assets/JsonFields.hpp"
#include "platform/engine/Log.hpp"
#include "platform/render/Graphics.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

/// Every texture with a device image. Never destroyed, so textures that static destruction
/// reaches in any order can still unregister.
std::vector<RenderTexture*>& Created() {
    static auto* created = new std::vector<RenderTexture*>();
    return *created;
}

struct Temporary {
    std::unique_ptr<RenderTexture> Texture;
    bool InUse = false;
    /// When it was last handed back, in returns counted; the smallest is unused the longest.
    uint64_t ReturnedAt = 0;
};

struct TemporaryPool {
    std::vector<Temporary> Entries;
    uint64_t Returns = 0;
};

TemporaryPool& Pool() {
    static TemporaryPool pool;
    return pool;
}

bool ValidDepth(int depthBits) {
    return depthBits == 0 || depthBits == 16 || depthBits == 24 || depthBits == 32;
}

void ExpectSize(int width, int height, int depthBits) {
    if (width < 1 || height < 1) {
        throw std::invalid_argument("RenderTexture: a size of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels; both must be at least 1");
    }
    if (!ValidDepth(depthBits)) {
        throw std::invalid_argument("RenderTexture: a depth buffer of " + std::to_string(depthBits) +
                                    " bits; it must be 0, 16, 24 or 32");
    }
}

} // namespace

RenderTexture::RenderTexture() = default;

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : _width(width)
    , _height(height)
    , _depthBits(depthBits) {
    ExpectSize(width, height, depthBits);
}

RenderTexture::~RenderTexture() {
    Release();
}

void RenderTexture::ExpectNotCreated(const char* operation) const {
    if (IsCreated()) {
        throw std::logic_error(std::string("RenderTexture::") + operation + ": \"" + Id() +
                               "\" is created; release it before changing its size");
    }
}

void RenderTexture::SetWidth(int width) {
    SetSize(width, _height);
}

void RenderTexture::SetHeight(int height) {
    SetSize(_width, height);
}

void RenderTexture::SetSize(int width, int height) {
    if (width == _width && height == _height) {
        return;
    }
    ExpectNotCreated("SetSize");
    ExpectSize(width, height, _depthBits);
    _width = width;
    _height = height;
}

void RenderTexture::SetDepthBits(int depthBits) {
    if (depthBits == _depthBits) {
        return;
    }
    ExpectNotCreated("SetDepthBits");
    ExpectSize(_width, _height, depthBits);
    _depthBits = depthBits;
}

bool RenderTexture::Create() {
    if (IsCreated()) {
        return true;
    }
    IRenderDevice* device = Graphics::TryDevice();
    _image = device ? device->CreateImage(_width, _height, _depthBits) : NO_DEVICE_IMAGE;
    if (!IsCreated()) {
        Log::Error("RenderTexture: the device could not make an image of " + std::to_string(_width) + " x " +
                   std::to_string(_height) + " pixels" + (Id().empty() ? "" : " for \"" + Id() + "\""));
        return false;
    }
    Created().push_back(this);
    return true;
}

void RenderTexture::Release() {
    if (!IsCreated()) {
        return;
    }
    if (IRenderDevice* device = Graphics::TryDevice()) {
        device->ReleaseImage(_image);
    }
    _image = NO_DEVICE_IMAGE;
    std::erase(Created(), this);
}

void RenderTexture::LoadFields(const JsonFields& fields) {
    fields.Read("width", _width);
    if (_width < 1) {
        fields.Fail("width", "a width of at least 1 pixel");
    }
    fields.Read("height", _height);
    if (_height < 1) {
        fields.Fail("height", "a height of at least 1 pixel");
    }
    fields.Read("depth", _depthBits);
    if (!ValidDepth(_depthBits)) {
        fields.Fail("depth", "depth buffer bits of 0, 16, 24 or 32");
    }
}

RenderTexture& RenderTexture::GetTemporary(int width, int height, int depthBits) {
    ExpectSize(width, height, depthBits);
    TemporaryPool& pool = Pool();
    Temporary* best = nullptr;
    for (Temporary& entry : pool.Entries) {
        const RenderTexture& t = *entry.Texture;
        if (!entry.InUse && t._width == width && t._height == height && t._depthBits == depthBits &&
            (!best || entry.ReturnedAt > best->ReturnedAt)) {
            best = &entry;
        }
    }
    if (!best) {
        pool.Entries.push_back(Temporary{std::make_unique<RenderTexture>(width, height, depthBits)});
        best = &pool.Entries.back();
    }
    best->InUse = true;
    best->Texture->Create();
    return *best->Texture;
}

void RenderTexture::ReleaseTemporary(RenderTexture& texture) {
    TemporaryPool& pool = Pool();
    auto it = std::find_if(pool.Entries.begin(), pool.Entries.end(),
                           [&](const Temporary& entry) { return entry.Texture.get() == &texture; });
    if (it == pool.Entries.end() || !it->InUse) {
        throw std::invalid_argument("RenderTexture::ReleaseTemporary: the texture is not a temporary in use");
    }
    it->InUse = false;
    it->ReturnedAt = ++pool.Returns;
    const auto freeCount = std::count_if(pool.Entries.begin(), pool.Entries.end(),
                                         [](const Temporary& entry) { return !entry.InUse; });
    if (static_cast<size_t>(freeCount) > MAX_FREE_TEMPORARIES) {
        auto oldest = pool.Entries.end();
        for (auto e = pool.Entries.begin(); e != pool.Entries.end(); ++e) {
            if (!e->InUse && (oldest == pool.Entries.end() || e->ReturnedAt < oldest->ReturnedAt)) {
                oldest = e;
            }
        }
        pool.Entries.erase(oldest);
    }
}

size_t RenderTexture::TemporaryCount() {
    return Pool().Entries.size();
}

size_t RenderTexture::TemporariesInUse() {
    const auto& entries = Pool().Entries;
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Temporary& entry) { return entry.InUse; }));
}

void RenderTexture::ClearFreeTemporaries() {
    std::erase_if(Pool().Entries, [](const Temporary& entry) { return !entry.InUse; });
}

void RenderTexture::ReleaseAllDeviceImages() {
    ClearFreeTemporaries();
    // Release unregisters; work on a copy of the list.
    const std::vector<RenderTexture*> created = Created();
    for (RenderTexture* texture : created) {
        texture->Release();
    }
}

REGISTER_ASSET(RenderTexture)

} // namespace Engine
