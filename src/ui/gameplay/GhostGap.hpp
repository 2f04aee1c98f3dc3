#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

#include <cstdint>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine
namespace Gameplay::Ghost {
class GhostService;
} // namespace Gameplay::Ghost

namespace UI::Gameplay {

/// The HUD's gap to the best run: at each checkpoint the player reaches that the ghost also
/// reached (the bay entry, placed), `_panel` shows for SHOW_SECONDS of play with the gap
/// ("−1.2 s" ahead, in the theme's "good" colour; "+0.4 s" behind, in "bad"). Hidden when a level
/// starts. It reads the gaps from the injected Gameplay::Ghost::GhostService (none bound: never
/// shown).
///
/// Authored fields: "_panel" (the object shown and hidden, required), "_text" (a Text, required),
/// "_badge" (an Image coloured with the gap, optional).
class GhostGap final : public Engine::Behaviour {
    BUSBAY_COMPONENT(GhostGap)
public:
    static constexpr float SHOW_SECONDS = 4.0f;

    void LoadFields(const Engine::JsonFields& fields) override;
    void Inject(const Engine::DiContainer& container) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void GameplayOnLevelStarted();

    Engine::Ref<Engine::GameObject> _panel;
    Engine::Ref<Engine::Text> _text;
    Engine::Ref<Engine::Image> _badge;
    const ::Gameplay::Ghost::GhostService* _ghosts = nullptr;
    uint32_t _shownSerial = 0;
    float _left = 0.0f;
};

} // namespace UI::Gameplay
