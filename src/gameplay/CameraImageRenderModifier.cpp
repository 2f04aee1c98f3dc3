/*
 * Blurs the rendered picture through a working texture while an authored condition meets the
 * current state of the level. Loading validates the condition, material and iteration count; event
 * handlers then record pause, win and loss as plain flags, and IsBlurApplied combines them with
 * the condition whenever it is asked. OnRenderImage makes the same test, so a picture is either
 * copied straight through or taken through the blur passes. The handlers must stay subscribed from
 * Awake to OnDestroy, because the flags have no other source.
 */
#include "gameplay/CameraImageRenderModifier.hpp"

#include "core/EventManager.hpp"
#include "platform/assets/ComponentRegistry.hpp"
#include "platform/assets/JsonFields.hpp"
#include "platform/assets/LoadContext.hpp"
#include "platform/render/Graphics.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MaterialAsset.hpp"
#include "platform/render/RenderTexture.hpp"
#include "platform/render/Screen.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

namespace Gameplay {
namespace {

using Core::EventManager;

constexpr std::array<std::pair<const char*, RenderCondition>, 3> CONDITION_NAMES{{
    {"GamePaused", RenderCondition::GamePaused},
    {"PlayerWon", RenderCondition::PlayerWon},
    {"PlayerLost", RenderCondition::PlayerLost},
}};

// The bits that an authored number may contain: 2 | 4 | 8 = 14.
constexpr int32_t ALL_CONDITIONS = static_cast<int32_t>(RenderCondition::GamePaused) |
                                   static_cast<int32_t>(RenderCondition::PlayerWon) |
                                   static_cast<int32_t>(RenderCondition::PlayerLost);

// Accepts both authored forms and reports anything else against the field itself, so a mistyped
// condition fails the load instead of leaving the blur off unnoticed.
RenderCondition ReadCondition(const Engine::JsonFields& at) {
    if (at.Json().is_number_integer()) {
        int32_t bits = 0;
        Engine::FieldCodec<int32_t>::Decode(at, bits);
        // Any bit outside the mask is refused: 6 leaves nothing and passes, while 1 or 9 leaves
        // bit 1 and fails.
        if ((bits & ~ALL_CONDITIONS) != 0) {
            at.Fail("a set of the flags GamePaused (2), PlayerWon (4), PlayerLost (8)");
        }
        return static_cast<RenderCondition>(bits);
    }
    if (!at.Json().is_array()) {
        at.Fail("a number of flags or an array of \"GamePaused\", \"PlayerWon\", \"PlayerLost\"");
    }
    RenderCondition set = RenderCondition::None;
    // An empty array gives None, and a repeated name changes nothing because the flags are
    // combined with OR.
    for (size_t i = 0; i < at.Json().size(); ++i) {
        std::string name;
        Engine::FieldCodec<std::string>::Decode(at.At(i), name);
        bool known = false;
        for (const auto& [flagName, flag] : CONDITION_NAMES) {
            if (name == flagName) {
                set = set | flag;
                known = true;
            }
        }
        if (!known) {
            // The failure is reported on the array element, so the message points to the wrong
            // name and not to the whole list.
            at.At(i).Fail("one of \"GamePaused\", \"PlayerWon\", \"PlayerLost\"");
        }
    }
    return set;
}

/// Hands the two temporaries back however the blur ends.
class TemporaryPair {
public:
    TemporaryPair(int width, int height)
        : A(Engine::RenderTexture::GetTemporary(width, height, 0))
        , B(Engine::RenderTexture::GetTemporary(width, height, 0)) {}
    // A copy would hand the same two textures back a second time.
    TemporaryPair(const TemporaryPair&) = delete;
    TemporaryPair& operator=(const TemporaryPair&) = delete;
    ~TemporaryPair() {
        Engine::RenderTexture::ReleaseTemporary(A);
        Engine::RenderTexture::ReleaseTemporary(B);
    }

    Engine::RenderTexture& A;
    Engine::RenderTexture& B;
};

} // namespace

void CameraImageRenderModifier::LoadFields(const Engine::JsonFields& fields) {
    if (fields.Has("_condition")) {
        _condition = ReadCondition(fields.At("_condition"));
    }
    // The condition has to be read before this point, since it decides whether the texture and
    // material are required or optional.
    if (_condition != RenderCondition::None) {
        // A blur that can be asked for needs its working image and its material.
        fields.Require("_renderTexture", _renderTexture);
        fields.Require("_blurMaterial", _blurMaterial);
    } else {
        fields.Read("_renderTexture", _renderTexture);
        fields.Read("_blurMaterial", _blurMaterial);
    }
    fields.Read("_blurIterations", _blurIterations);
    // Checked even when the field is absent, in which case the default of 3 passes.
    if (_blurIterations < 0 || _blurIterations > MAX_BLUR_ITERATIONS) {
        fields.Fail("_blurIterations",
                    "a number of iterations from 0 to " + std::to_string(MAX_BLUR_ITERATIONS));
    }
    // OnRenderImage draws with passes 0 and 1, so a material with a single pass is refused here
    // and not in the middle of a frame. A null material, possible when there is no condition,
    // skips the check.
    if (_blurMaterial && _blurMaterial->PassCount() < 2) {
        fields.Fail("_blurMaterial", "a material with two passes (horizontal, vertical)");
    }
}

// The range is tested before the assignment, so a refused value leaves the previous count in
// force.
void CameraImageRenderModifier::SetBlurIterations(int32_t iterations) {
    if (iterations < 0 || iterations > MAX_BLUR_ITERATIONS) {
        throw std::invalid_argument("CameraImageRenderModifier: " + std::to_string(iterations) +
                                    " blur iterations; from 0 to " + std::to_string(MAX_BLUR_ITERATIONS));
    }
    _blurIterations = iterations;
}

void CameraImageRenderModifier::Awake() {
    EventManager::Gameplay::PlayerLost.Subscribe(this, &CameraImageRenderModifier::GameplayOnPlayerLost);
    EventManager::Gameplay::PauseChanged.Subscribe(this, &CameraImageRenderModifier::GameplayOnPauseChanged);
    EventManager::Gameplay::LevelStarted.Subscribe(this, &CameraImageRenderModifier::GameplayOnLevelStarted);
    EventManager::Gameplay::PlayerWon.Subscribe(this, &CameraImageRenderModifier::GameplayOnPlayerWon);
}

// Each call names the same object and method as its partner in Awake. A subscription added there
// needs its removal here, or the event would keep a handler for a destroyed component.
void CameraImageRenderModifier::OnDestroy() {
    EventManager::Gameplay::PlayerLost.Unsubscribe(this, &CameraImageRenderModifier::GameplayOnPlayerLost);
    EventManager::Gameplay::PauseChanged.Unsubscribe(this,
                                                     &CameraImageRenderModifier::GameplayOnPauseChanged);
    EventManager::Gameplay::LevelStarted.Unsubscribe(this,
                                                     &CameraImageRenderModifier::GameplayOnLevelStarted);
    EventManager::Gameplay::PlayerWon.Unsubscribe(this, &CameraImageRenderModifier::GameplayOnPlayerWon);
}

void CameraImageRenderModifier::Start() {
    Engine::RenderTexture& texture = WorkingTexture();
    // A texture that already matches the screen is left untouched.
    if (texture.Width() != Engine::Screen::Width() || texture.Height() != Engine::Screen::Height()) {
        texture.Release();
        texture.SetSize(Engine::Screen::Width(), Engine::Screen::Height());
    }
}

void CameraImageRenderModifier::GameplayOnPauseChanged(bool isPaused) {
    _isPaused = isPaused;
}

void CameraImageRenderModifier::GameplayOnPlayerWon() {
    _hasPlayerWon = true;
}

void CameraImageRenderModifier::GameplayOnPlayerLost() {
    _hasPlayerLost = true;
}

// The pause flag is left alone here, since it changes only with PauseChanged.
void CameraImageRenderModifier::GameplayOnLevelStarted() {
    _hasPlayerLost = false;
    _hasPlayerWon = false;
}

// A flag counts only when it is both chosen and currently true. With a condition of 6 (paused or
// won), a loss alone gives false because 8 is not in the set, while pausing during that loss gives
// true.
bool CameraImageRenderModifier::IsBlurApplied() const {
    return (HasFlag(_condition, RenderCondition::PlayerLost) && _hasPlayerLost) ||
           (HasFlag(_condition, RenderCondition::PlayerWon) && _hasPlayerWon) ||
           (HasFlag(_condition, RenderCondition::GamePaused) && _isPaused);
}

// Turns a missing texture into an error that names the object, where a plain dereference would be
// undefined behaviour.
Engine::RenderTexture& CameraImageRenderModifier::WorkingTexture() const {
    if (!_renderTexture) {
        throw std::logic_error("CameraImageRenderModifier on " + GetGameObject().Path() +
                               " has no _renderTexture");
    }
    return *_renderTexture;
}

void CameraImageRenderModifier::OnRenderImage(Engine::RenderTexture& source,
                                              Engine::RenderTexture& destination) {
    if (!IsBlurApplied()) {
        // The destination must be filled even without a blur, or the picture would be lost at this
        // step.
        Engine::Graphics::Blit(source, destination);
        return;
    }
    Engine::RenderTexture& working = WorkingTexture();
    if (!_blurMaterial) {
        throw std::logic_error("CameraImageRenderModifier on " + GetGameObject().Path() +
                               " has no _blurMaterial");
    }
    // Both temporaries take the size of the source, and their lifetime spans the whole loop so
    // that every iteration reuses the same pair.
    TemporaryPair temporaries(source.Width(), source.Height());
    Engine::Graphics::Blit(source, working);
    // No blit reads the texture it is writing. Ending each round in the working texture lets the
    // next round blur the result further, and lets the final copy read from the same place for any
    // count: 3 iterations make 9 blits here and 11 in all.
    for (int32_t i = 0; i < _blurIterations; ++i) {
        Engine::Graphics::Blit(working, temporaries.A, _blurMaterial, 0);
        Engine::Graphics::Blit(temporaries.A, temporaries.B, _blurMaterial, 1);
        Engine::Graphics::Blit(temporaries.B, working);
    }
    Engine::Graphics::Blit(working, destination);
}

REGISTER_COMPONENT(CameraImageRenderModifier)

} // namespace Gameplay
