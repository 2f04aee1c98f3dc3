#include "platform/engine/WorldAttachment.hpp"

#include <memory>

namespace Engine {

/// Lives inside the world's frame hook: when the world ends, its hooks go, and this tells the
/// attachment.
struct WorldAttachment::Guard {
    Guard(WorldAttachment& owner, uint64_t attachment)
        : Owner(owner)
        , Attachment(attachment) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { Owner.HookGone(Attachment); }

    WorldAttachment& Owner;
    uint64_t Attachment;
};

WorldAttachment::WorldAttachment(FramePhase phase, std::function<void(World&)> perFrame,
                                 std::function<void()> onDetached)
    : _phase(phase)
    , _perFrame(std::move(perFrame))
    , _onDetached(std::move(onDetached)) {}

void WorldAttachment::AttachTo(World& world) {
    if (_world == &world) {
        return;
    }
    // Counted first, so the old hook's guard, however late it goes, no longer speaks for us.
    uint64_t attachment = ++_attachment;
    if (_world) {
        _world->RemoveFrameHook(_hook);
    }
    auto guard = std::make_shared<Guard>(*this, attachment);
    _hook = world.AddFrameHook(_phase, [this, guard, &world] { _perFrame(world); });
    _world = &world;
}

void WorldAttachment::HookGone(uint64_t attachment) {
    if (attachment != _attachment) {
        return;
    }
    _world = nullptr;
    _hook = 0;
    if (_onDetached) {
        _onDetached();
    }
}

} // namespace Engine
