#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/render/IRenderImageListener.hpp"

#include <cstdint>

namespace Engine {
class Material;
class RenderTexture;
} // namespace Engine

namespace Gameplay {

/// When the level's picture is blurred: a set of flags, authored in a scene either as the
/// number (e.g. 6) or as an array of names (["GamePaused", "PlayerWon"]). The value 1 is unused.
enum class RenderCondition : int32_t {
    None = 0,
    GamePaused = 2,
    PlayerWon = 4,
    PlayerLost = 8,
};

constexpr RenderCondition operator|(RenderCondition a, RenderCondition b) {
    return static_cast<RenderCondition>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
/// Whether `set` holds every flag of `flag`.
constexpr bool HasFlag(RenderCondition set, RenderCondition flag) {
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

/// Sits on the rendering camera and blurs the whole rendered picture while a chosen condition
/// holds — paused, won, lost — so the pause and result screens stand out against the level.
///
/// Flags: paused follows `PauseChanged`; won and lost are set by `PlayerWon` / `PlayerLost` and
/// stay set until `LevelStarted` clears both. The blur applies while a flag in `_condition` is
/// set. Subscribes to the four events at creation (Awake), unsubscribes at destruction.
///
/// Before the first frame the working texture is resized to the screen (released first when its
/// size differs). Each rendered image, when the blur applies: the source is copied onto the
/// working texture, then each iteration draws it through pass 0 of the blur material onto a
/// temporary A, A through pass 1 onto a temporary B, and B back onto the working texture; the
/// working texture is copied to the destination and the temporaries are given back. That is
/// 2 + 3 × iterations blits; 0 iterations passes the image through the working texture
/// unchanged. When the blur does not apply, one plain copy.
///
/// Authored fields: "_condition" (default none), "_renderTexture" (a RenderTexture asset id),
/// "_blurMaterial" (a MaterialAsset id with at least two passes), "_blurIterations" (0 to 10,
/// default 3). A missing texture or material fails where it is used (logged by the engine).
class CameraImageRenderModifier final : public Engine::Behaviour, public Engine::IRenderImageListener {
    BUSBAY_COMPONENT(CameraImageRenderModifier)
public:
    static constexpr int32_t MAX_BLUR_ITERATIONS = 10;
    static constexpr int32_t DEFAULT_BLUR_ITERATIONS = 3;

    void LoadFields(const Engine::JsonFields& fields) override;
    void OnRenderImage(Engine::RenderTexture& source, Engine::RenderTexture& destination) override;
    /// Only while the blur applies: a sharp picture is shown as the world image, uncopied.
    bool ChangesImage() const override { return IsBlurApplied(); }

    /// Whether the next rendered image is blurred.
    bool IsBlurApplied() const;

    RenderCondition Condition() const { return _condition; }
    void SetCondition(RenderCondition condition) { _condition = condition; }
    /// The working image; not owned (an asset, alive for the run).
    Engine::RenderTexture* GetRenderTexture() const { return _renderTexture; }
    void SetRenderTexture(Engine::RenderTexture* texture) { _renderTexture = texture; }
    /// Not owned; must outlive the component.
    const Engine::Material* BlurMaterial() const { return _blurMaterial; }
    void SetBlurMaterial(const Engine::Material* material) { _blurMaterial = material; }
    int32_t BlurIterations() const { return _blurIterations; }
    /// 0 to MAX_BLUR_ITERATIONS; throws std::invalid_argument otherwise.
    void SetBlurIterations(int32_t iterations);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void GameplayOnPauseChanged(bool isPaused);
    void GameplayOnPlayerWon();
    void GameplayOnPlayerLost();
    void GameplayOnLevelStarted();
    Engine::RenderTexture& WorkingTexture() const;

    RenderCondition _condition = RenderCondition::None;
    Engine::RenderTexture* _renderTexture = nullptr;
    const Engine::Material* _blurMaterial = nullptr;
    int32_t _blurIterations = DEFAULT_BLUR_ITERATIONS;
    bool _hasPlayerLost = false;
    bool _hasPlayerWon = false;
    bool _isPaused = false;
};

} // namespace Gameplay
