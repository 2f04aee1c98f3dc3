#include "platform/engine/GameObject.hpp"

#include "platform/engine/Scene.hpp"
#include "platform/engine/World.hpp"

namespace Engine {

GameObject::GameObject(std::string name, World& world, Scene* scene)
    : _name(std::move(name))
    , _world(&world)
    , _scene(scene) {
    auto transform = std::make_unique<Transform>();
    transform->_gameObject = this;
    transform->_typeId = transform->TypeId();
    _transform = transform.get();
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then our components, so nothing outlives what it points to.
    _children.clear();
    _components.clear();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent) {
        if (!o->_activeSelf) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    _world->LayoutChanged();
    _world->RefreshSubtree(*this);
}

Component& GameObject::AttachComponent(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    component->_typeId = component->TypeId();
    ++_componentsVersion;
    Component& ref = *component;
    _components.push_back(std::move(component));
    _world->Refresh(ref);
    return ref;
}

std::string GameObject::Path() const {
    std::string path = _name;
    for (const GameObject* o = _parent; o; o = o->_parent) {
        path = o->_name + "/" + path;
    }
    return path;
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& root : _roots) {
        if (root->Name() == head) {
            if (slash == std::string_view::npos) {
                return root.get();
            }
            if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) {
                return &t->GetGameObject();
            }
        }
    }
    return nullptr;
}

} // namespace Engine
