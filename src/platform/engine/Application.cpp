/*
 * Answers the game's questions about the running program by asking the current World or
 * EngineContext on each call, keeping no state of its own. Without a world the program counts as
 * neither playing nor focused, and a quit request is dropped. Without a context the network counts
 * as reachable and accepted addresses are only logged.
 */
#include "platform/engine/Application.hpp"

#include "platform/engine/EngineContext.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/MessageText.hpp"
#include "platform/engine/NetworkStatus.hpp"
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

bool Application::OpenURL(const std::string& url) {
    EngineContext* context = EngineContext::TryCurrent();
    std::filesystem::path assets = context ? context->AssetsFolder() : std::filesystem::path();
    // Checked before the launcher is looked at, so a headless run refuses bad addresses too;
    // without a context the folder passed is empty.
    if (std::optional<std::string> refusal = UrlRefusal(url, assets)) {
        Log::Error("Not opening the address " + QuoteInput(url) + ": " + *refusal);
        return false;
    }
    if (!context || !context->Launcher()) {
        Log::Info("Would open the address " + QuoteInput(url));
        return true;
    }
    if (!context->Launcher()({"xdg-open", url})) {
        Log::Error("Could not start xdg-open for the address " + QuoteInput(url));
        return false;
    }
    Log::Info("Opened the address " + QuoteInput(url));
    return true;
}

bool Application::IsInternetReachable() {
    EngineContext* context = EngineContext::TryCurrent();
    if (!context) {
        return true;
    }
    // Tests whether an override is set, not its value, so a forced false still wins over the
    // probe.
    if (std::optional<bool> forced = context->NetworkOverride()) {
        return *forced;
    }
    INetworkStatus* network = context->Network();
    return !network || network->IsReachable();
}

} // namespace Engine
