#include "platform/input/Cursor.hpp"

namespace Engine {
namespace {

// One pointer per program, as there is one window.
CursorLockMode g_lockState = CursorLockMode::None;

} // namespace

CursorLockMode Cursor::LockState() {
    return g_lockState;
}

void Cursor::SetLockState(CursorLockMode mode) {
    g_lockState = mode;
}

} // namespace Engine
