/*
 * Implements a drawable GPU image whose size and depth are fixed while its device image exists,
 * plus a pool of temporary textures kept by the current render context. Create asks that context's
 * device for an image and lists the texture in the context's Created; Release undoes both through
 * the remembered context. The setters refuse to change a created texture, so Release has to come
 * first. GetTemporary takes a matching free pool entry or adds one, and ReleaseTemporary marks it
 * free again, trimming the pool when too many lie idle.
 */
#include "platform/render/RenderTexture.hpp"

#include "platform/assets/JsonFields.hpp"
#include "platform/engine/Log.hpp"
#include "platform/render/RenderContext.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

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
    // The members are already set when this check runs; a throw leaves no image behind because
    // construction never calls Create.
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

// Goes through SetSize, so the created check and the range check apply here too, and a refusal
// names SetSize in its message.
void RenderTexture::SetWidth(int width) {
    SetSize(width, _height);
}

void RenderTexture::SetHeight(int height) {
    SetSize(_width, height);
}

void RenderTexture::SetSize(int width, int height) {
    // Setting the size it already has is accepted even while created, since nothing would go out
    // of step with the device image.
    if (width == _width && height == _height) {
        return;
    }
    ExpectNotCreated("SetSize");
    // Both checks come before either assignment, so a rejected size leaves the old width and
    // height intact.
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
    RenderContext* context = RenderContext::TryCurrent();
    // Without a current context the result is NO_DEVICE_IMAGE, which takes the same failure path
    // as a device that could not make the image. Past that check, context is therefore known to be
    // non-null.
    _image = context ? context->Device->CreateImage(_width, _height, _depthBits) : NO_DEVICE_IMAGE;
    if (!IsCreated()) {
        Log::Error("RenderTexture: the device could not make an image of " + std::to_string(_width) + " x " +
                   std::to_string(_height) + " pixels" + (Id().empty() ? "" : " for \"" + Id() + "\""));
        return false;
    }
    context->Created.push_back(this);
    // Set only on success, so _context is non-null exactly while an image exists; Release relies
    // on that.
    _context = context;
    return true;
}

void RenderTexture::Release() {
    if (!IsCreated()) {
        return;
    }
    // Uses the context that made the image, not the current one, because an image id belongs to
    // the device that issued it. _context is cleared last since both the device call and the list
    // removal need it.
    _context->Device->ReleaseImage(_image);
    _image = NO_DEVICE_IMAGE;
    std::erase(_context->Created, this);
    _context = nullptr;
}

void RenderTexture::LoadFields(const JsonFields& fields) {
    fields.Read("width", _width);
    // Checked field by field rather than with ExpectSize, so that a failure is reported against
    // the JSON field that caused it.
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
    RenderContext& context = RenderContext::Current();
    TemporaryRenderTexture* best = nullptr;
    for (TemporaryRenderTexture& entry : context.Temporaries) {
        const RenderTexture& t = *entry.Texture;
        // Size and depth must match exactly; a larger free texture is not used. Among matches the
        // latest returned wins: with ReturnedAt 4 and 7, the entry with 7 is taken, leaving the
        // other to age towards removal.
        if (!entry.InUse && t._width == width && t._height == height && t._depthBits == depthBits &&
            (!best || entry.ReturnedAt > best->ReturnedAt)) {
            best = &entry;
        }
    }
    if (!best) {
        context.Temporaries.push_back(
            TemporaryRenderTexture{std::make_unique<RenderTexture>(width, height, depthBits)});
        // The pointer is taken after the push. The caller's reference is to the texture held by
        // unique_ptr, not to the entry, so it stays valid if entries move later.
        best = &context.Temporaries.back();
    }
    best->InUse = true;
    // Does nothing for a reused texture that still has its image, and makes one for a new or
    // released texture.
    best->Texture->Create();
    return *best->Texture;
}

void RenderTexture::ReleaseTemporary(RenderTexture& texture) {
    RenderContext& context = RenderContext::Current();
    auto& entries = context.Temporaries;
    auto it = std::find_if(entries.begin(), entries.end(), [&](const TemporaryRenderTexture& entry) {
        return entry.Texture.get() == &texture;
    });
    if (it == entries.end() || !it->InUse) {
        throw std::invalid_argument("RenderTexture::ReleaseTemporary: the texture is not a temporary in use");
    }
    it->InUse = false;
    // A running count serves as the clock: a higher number means a later return.
    it->ReturnedAt = ++context.TemporaryReturns;
    const auto freeCount = std::count_if(entries.begin(), entries.end(),
                                         [](const TemporaryRenderTexture& entry) { return !entry.InUse; });
    if (static_cast<size_t>(freeCount) > MAX_FREE_TEMPORARIES) {
        auto oldest = entries.end();
        for (auto e = entries.begin(); e != entries.end(); ++e) {
            // Finds the free entry with the lowest return number. With nine free entries numbered
            // 1 to 9, number 1 goes. The texture just returned has the highest number, so it is
            // not the one destroyed here.
            if (!e->InUse && (oldest == entries.end() || e->ReturnedAt < oldest->ReturnedAt)) {
                oldest = e;
            }
        }
        entries.erase(oldest);
    }
}

size_t RenderTexture::TemporaryCount() {
    const RenderContext* context = RenderContext::TryCurrent();
    return context ? context->Temporaries.size() : 0;
}

size_t RenderTexture::TemporariesInUse() {
    const RenderContext* context = RenderContext::TryCurrent();
    if (!context) {
        return 0;
    }
    const auto& entries = context->Temporaries;
    return static_cast<size_t>(std::count_if(
        entries.begin(), entries.end(), [](const TemporaryRenderTexture& entry) { return entry.InUse; }));
}

void RenderTexture::ClearFreeTemporaries() {
    if (RenderContext* context = RenderContext::TryCurrent()) {
        std::erase_if(context->Temporaries, [](const TemporaryRenderTexture& entry) { return !entry.InUse; });
    }
}

REGISTER_ASSET(RenderTexture)

} // namespace Engine
