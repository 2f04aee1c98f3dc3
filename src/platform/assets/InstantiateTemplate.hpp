#pragma once

namespace Engine {

class DiContainer;
class ObjectTemplate;
class GameObject;
class Transform;

/// A live copy of a template in the current world whose components are injected from
/// `container` before they are awoken.
GameObject& InstantiateTemplate(const DiContainer& container, const ObjectTemplate& objectTemplate,
                                Transform* parent = nullptr);

} // namespace Engine
