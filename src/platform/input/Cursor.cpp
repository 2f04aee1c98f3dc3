#include "platform/input/Cursor.hpp"

#include "platform/engine/EngineContext.hpp"

namespace Engine {
namespace {

// One pointer per run, as there is one window: kept by the run's engine context.
struct ContextCursor {
    CursorLockMode Lock = CursorLockMode::None;
};

} // namespace

CursorLockMode Cursor::LockState() {
    const EngineContext* context = EngineContext::TryCurrent();
    const ContextCursor* cursor = context ? context->Locals().Find<ContextCursor>() : nullptr;
    return cursor ? cursor->Lock : CursorLockMode::None;
}

void Cursor::SetLockState(CursorLockMode mode) {
    if (EngineContext* context = EngineContext::TryCurrent()) {
        context->Locals().Get<ContextCursor>().Lock = mode;
    }
}

} // namespace Engine
