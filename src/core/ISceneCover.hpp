#pragma once

#include <functional>

namespace Engine {
class Object;
} // namespace Engine

namespace Core {

/// What hides the picture while the game changes scenes: the loading screen. The game flow asks
/// the container for it, so it needs to know nothing of the screens above it.
class ISceneCover {
public:
    /// True while the cover is fully shown (not while it is still fading in).
    virtual bool IsCovering() const = 0;
    /// Fades the cover in over the current screen, then runs `then`. Refused, and `then` never
    /// run, while another screen change is under way; with no screen manager, runs it at once.
    virtual void CoverThen(std::function<void()> then) = 0;
    /// Shows the cover at once, where a screen manager can show it.
    virtual void CoverNow() = 0;
    /// The object that is the cover, so a holder can tell when it is gone.
    virtual Engine::Object& CoverObject() = 0;

protected:
    ~ISceneCover() = default;
};

} // namespace Core
