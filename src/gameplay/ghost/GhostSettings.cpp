#include "gameplay/ghost/GhostSettings.hpp"

#include "platform/prefs/PreferenceStore.hpp"

namespace Gameplay::Ghost {

bool GhostSettings::Enabled() {
    const Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current();
    // A string under the key reads as the default, on.
    return !prefs || prefs->GetFloat(GHOST_PP_KEY, 1.0f) != 0.0f;
}

void GhostSettings::SetEnabled(bool enabled) {
    if (Engine::PreferenceStore* prefs = Engine::PreferenceStore::Current()) {
        prefs->SetFloat(GHOST_PP_KEY, enabled ? 1.0f : 0.0f);
    }
}

} // namespace Gameplay::Ghost
