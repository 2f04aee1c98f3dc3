/*
 * Keeps the render context's list of enabled cameras and turns a camera's world image into its
 * screen image. Enabling adds the camera to the list and disabling removes it; Main and
 * TargetCameras read that list and split it by whether a target texture is set. RenderImage passes
 * the world image through the image listeners on the camera's object, with pooled textures between
 * the steps. TakeTargetTurn keeps a separate count that spaces out the drawing of target pictures.
 */
#include "platform/render/Camera.hpp"

#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/IRenderImageListener.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/RenderPipeline.hpp"
#include "platform/render/RenderTexture.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Engine {
namespace {

/// Gives the temporaries back however the chain ends.
class Temporaries {
public:
    Temporaries() = default;
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;
    ~Temporaries() {
        for (RenderTexture* texture : _taken) {
            // An exception leaving a destructor would end the program, so each release has its own
            // catch and the textures after a failing one are still given back.
            try {
                RenderTexture::ReleaseTemporary(*texture);
            } catch (const std::exception& e) {
                // A listener gave back a texture it was lent; the pool has it already.
                Log::Error(std::string("Camera: ") + e.what());
            }
        }
    }
    RenderTexture& Take(int width, int height) {
        RenderTexture& texture = RenderTexture::GetTemporary(width, height);
        // The address is recorded so that the destructor returns the texture, even when a later
        // step throws.
        _taken.push_back(&texture);
        return texture;
    }

private:
    std::vector<RenderTexture*> _taken;
};

/// The after-render hook of `component` when it would change the picture this frame, else null.
IRenderImageListener* ChangingListener(Component& component) {
    auto* listener = dynamic_cast<IRenderImageListener*>(&component);
    // The order of the tests matters: ChangesImage is asked only of a listener that is active and
    // enabled.
    return listener && component.IsActiveAndEnabled() && listener->ChangesImage() ? listener : nullptr;
}

} // namespace

void Camera::LoadFields(const JsonFields& fields) {
    fields.Read("background", _background);
    fields.Read("targetTexture", _targetTexture);
    if (fields.Has("renderEvery")) {
        int every = 1;
        // Read into a local first, so the range check comes before the value reaches the field.
        fields.Read("renderEvery", every);
        if (every < 1 || every > 60) {
            fields.Fail("renderEvery", "a whole number from 1 to 60");
        }
        _renderEvery = every;
    }
}

void Camera::SetRenderEvery(int frames) {
    if (frames < 1 || frames > 60) {
        throw std::invalid_argument("Camera: renderEvery must be 1 to 60, not " + std::to_string(frames));
    }
    _renderEvery = frames;
}

bool Camera::TakeTargetTurn() {
    // With _renderEvery at 3, the calls after a drawn frame see 0 + 1 and 1 + 1, which are too
    // low, then 2 + 1, which draws and resets the count. Each call moves the count, so it belongs
    // to one call per whole frame.
    if (!_targetDrawn || _targetFramesSkipped + 1 >= _renderEvery) {
        _targetDrawn = true;
        _targetFramesSkipped = 0;
        return true;
    }
    ++_targetFramesSkipped;
    return false;
}

Camera* Camera::Main() {
    const RenderContext* context = RenderContext::TryCurrent();
    if (!context) {
        return nullptr;
    }
    // The list is in the order of enabling, so the earliest enabled camera without a target
    // texture wins.
    for (Camera* camera : context->EnabledCameras) {
        if (!camera->_targetTexture) {
            return camera;
        }
    }
    return nullptr;
}

void Camera::TargetCameras(std::vector<Camera*>& out) {
    // Cleared before the context is looked up, so the caller gets an empty list, not an old one,
    // when there is no context.
    out.clear();
    if (const RenderContext* context = RenderContext::TryCurrent()) {
        for (Camera* camera : context->EnabledCameras) {
            if (camera->_targetTexture) {
                out.push_back(camera);
            }
        }
    }
}

void Camera::OnEnable() {
    // The first whole frame after the view comes on draws it.
    _targetDrawn = false;
    _targetFramesSkipped = 0;
    // The context is remembered so that OnDisable takes the camera out of the same list, whichever
    // context is current by then.
    _context = &RenderContext::Current();
    _context->EnabledCameras.push_back(this);
    // Skipped when the pipeline is already attached to this world, as when a second camera comes
    // on.
    if (World* world = World::TryCurrent(); world && RenderPipeline::AttachedWorld() != world) {
        RenderPipeline::AttachTo(*world);
    }
}

void Camera::OnDisable() {
    // The null test makes a second disable, or one without an enable, do nothing.
    if (_context) {
        std::erase(_context->EnabledCameras, this);
        _context = nullptr;
    }
}

RenderTexture& Camera::RenderImage(RenderTexture& worldImage, RenderTexture& screenImage) {
    GameObject& object = GetGameObject();
    // The dynamic casts run again only when the object's component version has moved; the cached
    // pointers are good for that version alone.
    if (_hooksFor != object.ComponentsVersion()) {
        _hooks.clear();
        _components.clear();
        object.GetComponents(_components);
        for (Component* component : _components) {
            if (auto* hook = dynamic_cast<IRenderImageListener*>(component)) {
                _hooks.emplace_back(component, hook);
            }
        }
        _hooksFor = object.ComponentsVersion();
    }
    // Filtered on each call, because a hook can be switched off or have nothing to change without
    // the component version moving.
    _listeners.clear();
    for (auto [component, hook] : _hooks) {
        if (component->IsActiveAndEnabled() && hook->ChangesImage()) {
            _listeners.emplace_back(component, hook);
        }
    }
    const auto& listeners = _listeners;
    if (listeners.empty()) {
        return worldImage;
    }

    // Declared outside the loop so that the textures in between stay taken until the chain has
    // ended. With three listeners the path is world image to first temporary, to second temporary,
    // to screen image.
    Temporaries temporaries;
    RenderTexture* source = &worldImage;
    for (size_t i = 0; i < listeners.size(); ++i) {
        RenderTexture& destination = i + 1 == listeners.size()
                                         ? screenImage
                                         : temporaries.Take(worldImage.Width(), worldImage.Height());
        auto [component, listener] = listeners[i];
        try {
            listener->OnRenderImage(*source, destination);
        } catch (const std::exception& e) {
            // The log is kept to one line per listener, since a broken one may throw on each
            // frame.
            if (std::find(_failedListeners.begin(), _failedListeners.end(), component) ==
                _failedListeners.end()) {
                _failedListeners.emplace_back(component);
                Log::Error(std::string(component->TypeName()) + ".OnRenderImage failed on " +
                           GetGameObject().Path() + ": " + e.what() + "; the image is shown unchanged");
            }
            // The copy replaces whatever the listener drew before it threw, so the next step, or
            // the screen, gets a whole picture.
            Graphics::Blit(*source, destination);
        }
        source = &destination;
    }
    return screenImage;
}

int Camera::ImageEffectCount() const {
    int count = 0;
    // Walks the components directly with the same test RenderImage applies, so it does not depend
    // on the hook cache being up to date.
    for (const auto& component : GetGameObject().Components()) {
        if (ChangingListener(*component)) {
            ++count;
        }
    }
    return count;
}

REGISTER_COMPONENT(Camera)

} // namespace Engine
