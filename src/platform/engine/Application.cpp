#include "platform/engine/Application.hpp"

#include "platform/engine/Log.hpp"
#include "platform/engine/World.hpp"

#ifndef BUSBAY_VERSION
#define BUSBAY_VERSION "0.0.0"
#endif

namespace Engine {

bool Application::IsPlaying() {
    World* world = World::TryCurrent();
    return world && world->IsRunning();
}

void Application::Quit() {
    if (World* world = World::TryCurrent()) {
        world->RequestQuit();
    }
}

bool Application::IsFocused() {
    World* world = World::TryCurrent();
    return world && world->IsFocused();
}

std::string Application::Version() {
    return BUSBAY_VERSION;
}

void Application::OpenURL(const std::string& url) {
    Log::Info("Open URL: " + url);
}

} // namespace Engine
