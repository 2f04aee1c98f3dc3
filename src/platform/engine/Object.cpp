#include "platform/engine/Object.hpp"

namespace Engine {
namespace {
uint64_t g_nextInstanceId = 1;
const char g_tokenTarget = 0;
} // namespace

// The token shares a static target: only its control block matters, and weak_ptr::expired
// tells whether the object still exists.
Object::Object()
    : _token(std::shared_ptr<const void>(&g_tokenTarget, [](const void*) {}))
    , _instanceId(g_nextInstanceId++) {}

Object::~Object() = default;

} // namespace Engine
