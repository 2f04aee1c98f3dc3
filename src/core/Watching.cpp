/*
 * Keeps the watching switch as a flag in a world's local state: the two checks read the current
 * world, while `Begin` and `End` change the world they are handed.
 */
#include "core/Watching.hpp"

#include "platform/engine/World.hpp"

namespace Core {
namespace {

/// The switch as a world keeps it.
struct WatchingState {
    bool On = false;
};

} // namespace

bool Watching::RecordsCount() {
    return !IsOn();
}

bool Watching::IsOn() {
    const Engine::World* world = Engine::World::TryCurrent();
    const WatchingState* state = world ? world->Locals().Find<WatchingState>() : nullptr;
    return state && state->On;
}

void Watching::Begin(Engine::World& world) {
    world.Locals().Get<WatchingState>().On = true;
}

// Reads the flag before clearing it, so a second call in a row returns false.
bool Watching::End(Engine::World& world) {
    WatchingState* state = world.Locals().Find<WatchingState>();
    const bool was = state && state->On;
    if (state) {
        state->On = false;
    }
    return was;
}

} // namespace Core
