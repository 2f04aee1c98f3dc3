#pragma once

#include "platform/engine/World.hpp"

#include <cstdint>
#include <functional>

namespace Engine {

/// A subsystem's place in the frame of one world at a time (audio, the render pipeline): one
/// frame hook in a phase, moved when the subsystem is attached to another world, and gone with
/// the world's hooks when the world ends. `onDetached` runs when the world ends with the hook
/// still in it, not when the hook moves to another world. The attachment must outlive every
/// world it is attached to (subsystems keep it in static state). Main thread only.
class WorldAttachment {
public:
    WorldAttachment(FramePhase phase, std::function<void(World&)> perFrame,
                    std::function<void()> onDetached = {});
    WorldAttachment(const WorldAttachment&) = delete;
    WorldAttachment& operator=(const WorldAttachment&) = delete;

    /// Moves the hook to `world`; nothing when it is there already.
    void AttachTo(World& world);
    /// The world whose frame runs the hook, or null.
    World* AttachedWorld() const { return _world; }

private:
    struct Guard;
    void HookGone(uint64_t attachment);

    FramePhase _phase;
    std::function<void(World&)> _perFrame;
    std::function<void()> _onDetached;
    World* _world = nullptr;
    int _hook = 0;
    /// Counts attachments, so a hook that dies late can tell it is no longer the current one.
    uint64_t _attachment = 0;
};

} // namespace Engine
