#include "platform/engine/Object.hpp"

#include "platform/engine/TypeName.hpp"

#include <cstdio>
#include <cstdlib>
#include <typeindex>

namespace Engine {
namespace {
const char g_tokenTarget = 0;
} // namespace

// The token shares a static target: only its control block matters, and weak_ptr::expired
// tells whether the object still exists.
Object::Object()
    : _token(std::shared_ptr<const void>(&g_tokenTarget, [](const void*) {})) {}

Object::~Object() = default;

void RefTargetMissing(const std::type_info& type) {
    std::fprintf(stderr,
                 "busbay: Ref<%s> dereferenced with no live target (never set, reset, or destroyed)\n",
                 TypeName(std::type_index(type)).c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace Engine
