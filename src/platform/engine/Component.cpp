/*
 * Component defaults; name and transform come from the owning object, so one must be set.
 */
#include "platform/engine/Component.hpp"

#include "platform/engine/GameObject.hpp"

namespace Engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}
const std::string& Component::Name() const {
    return _gameObject->Name();
}
void Component::LoadFields(const JsonFields&) {}
void Component::Inject(const DiContainer&) {}
bool Component::IsActiveAndEnabled() const {
    // Reads the recorded flag instead of checking IsEnabled and the hierarchy again.
    return _enableCalled;
}

} // namespace Engine
