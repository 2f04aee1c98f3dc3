#pragma once

#include "platform/engine/Behaviour.hpp"
#include "platform/engine/Object.hpp"

namespace Engine {
class GameObject;
}

namespace Autopilot {

/// The hint for a stuck player: H in a level toggles a faint line on the ground of a way into
/// the bay from where the bus stands when H is pressed, planned then and there by the autopilot's
/// planner and drawn under the bus. Press H again to hide it, and once more for a fresh route.
/// While hidden it costs one key check a frame. Lives on the level's root object, next to the
/// LevelRoot it reads the level from; without a spawned bus or a way into the bay it logs why and
/// draws nothing.
class RouteHint final : public Engine::Behaviour {
    BUSBAY_COMPONENT(RouteHint)
public:
    /// Drawing layer of the line: above the ground, below the bus.
    static constexpr int LAYER = 1;

    /// Whether the line is drawn now.
    bool IsShown() const { return _line.Get() != nullptr; }
    /// Shows a freshly planned line, or hides the one shown (what H does).
    void Toggle();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Show();
    void Hide();

    Engine::Ref<Engine::GameObject> _line;
};

} // namespace Autopilot
