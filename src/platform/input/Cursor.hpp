#pragma once

namespace Engine {

/// How the pointer is held by the window.
enum class CursorLockMode { None, Locked, Confined };

/// The pointer's lock: whether the window keeps the mouse inside it (or hidden at its centre).
/// The desktop window applies it each frame; headless it is only kept. Main thread only.
class Cursor {
public:
    static CursorLockMode LockState();
    static void SetLockState(CursorLockMode mode);
};

} // namespace Engine
