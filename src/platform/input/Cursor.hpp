#pragma once

namespace Engine {

/// How the pointer is held by the window.
enum class CursorLockMode { None, Locked, Confined };

/// The pointer's lock: whether the window should keep the mouse inside it (or hidden at its
/// centre). The game never locks it; the state is kept for whoever releases it (the ad service
/// before an interstitial) and for tests, per engine context (None with no context running;
/// setting it then does nothing). Main thread only.
class Cursor {
public:
    static CursorLockMode LockState();
    static void SetLockState(CursorLockMode mode);
};

} // namespace Engine
