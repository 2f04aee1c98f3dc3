/*
 * Stores each object's pose relative to its parent and works out world poses on demand by walking
 * up the parents. The world matrix and world rotation are kept per transform, each stamped with
 * the hierarchy epoch it was made under; a stamp of 0 marks it out of date, so the world's epoch
 * must not be 0. Code that changes a local value has to call Moved afterwards, which clears the
 * stamps here and below. World-space setters first convert into the parent's space and store only
 * the local result.
 */
#include "platform/engine/Transform.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/World.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <stdexcept>

namespace Engine {
namespace {

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 below, while 725 becomes
    // 5.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) {
        d += 360.0f;
    }
    // Values a hair under 360 read as 0, as a player would expect.
    return d > 359.9999f ? 0.0f : d;
}

} // namespace

glm::quat EulerToQuat(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // The rightmost factor acts first. QuatToEuler inverts exactly this order, so the two must
    // change together.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(glm::quat q) {
    // Inverse of qy * qx * qz: the rotation matrix R = Ry Rx Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R[1][2] (row 1, col 2) = -sin(x)
    float sx = -m[2][1];
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    // All four matrix entries used here carry a factor cos(x), which vanishes as x nears 90 or -90
    // degrees and leaves atan2 with noise. The limit is reached at about 89.74 degrees.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold all yaw into y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::LocalEulerAngles() const {
    return QuatToEuler(_localRotation);
}
void Transform::SetLocalEulerAngles(glm::vec3 degrees) {
    _localRotation = EulerToQuat(degrees);
    Moved();
}

void Transform::Moved() const {
    uint64_t epoch = Epoch();
    _matrixFor = 0;
    _rotationFor = 0;
    // The children are visited whatever this transform's own stamps said. A root returns its local
    // rotation without stamping it, so its children can hold a current rotation while the root
    // shows none.
    for (const auto& child : GetGameObject().Children()) {
        child->GetTransform().PoseAboveMoved(epoch);
    }
}

// A pose is kept only while its parent's is (it was made from it), so below a transform whose
// poses are both out of date every pose is out of date already and the walk stops there.
void Transform::PoseAboveMoved(uint64_t epoch) const {
    // Both stamps must be old to stop. If only Rotation() was read, the matrix stamp is old while
    // the rotations here and below may still be current.
    if (_matrixFor != epoch && _rotationFor != epoch) {
        return;
    }
    _matrixFor = 0;
    _rotationFor = 0;
    for (const auto& child : GetGameObject().Children()) {
        child->GetTransform().PoseAboveMoved(epoch);
    }
}

uint64_t Transform::Epoch() const {
    return GetGameObject()._world->_transformEpoch;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    uint64_t epoch = Epoch();
    if (_matrixFor == epoch) {
        return _worldMatrix;
    }
    // Read right to left: a point is scaled, then rotated, then moved. Without rotation, scale 2
    // and position (1,0,0) take the point (3,0,0) to (7,0,0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(glm::mat4(1.0f), _localScale);
    const Transform* parent = Parent();
    // The recursion stamps the ancestors too, so a sibling read next reuses the parent's matrix.
    _worldMatrix = parent ? parent->LocalToWorldMatrix() * local : local;
    _matrixFor = epoch;
    return _worldMatrix;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    // Inverted afresh on each call. It needs nonzero scales all the way up, since a flattened
    // matrix has no inverse.
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(glm::vec3 position) {
    const Transform* parent = Parent();
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
    _localPosition = parent ? parent->InverseTransformPoint(position) : position;
    Moved();
}

glm::quat Transform::Rotation() const {
    const Transform* parent = Parent();
    if (!parent) {
        return _localRotation;
    }
    uint64_t epoch = Epoch();
    if (_rotationFor != epoch) {
        // Normalizing at each level keeps rounding errors from building up with depth.
        _worldRotation = glm::normalize(parent->Rotation() * _localRotation);
        _rotationFor = epoch;
    }
    return _worldRotation;
}

void Transform::SetRotation(glm::quat rotation) {
    const Transform* parent = Parent();
    // Solves parent * local = rotation for local, hence the inverse on the left.
    _localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
    Moved();
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}
void Transform::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(EulerToQuat(degrees));
}

glm::vec3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    // Multiplies component by component and ignores rotation. Under a parent scaled (2,1,1), a
    // child of scale 1 turned 90 degrees about z still reads (2,1,1), although its x axis lies
    // along the parent's unstretched y.
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::Forward() const {
    return glm::normalize(Rotation() * glm::vec3(0, 0, 1));
}
glm::vec3 Transform::Right() const {
    return glm::normalize(Rotation() * glm::vec3(1, 0, 0));
}
glm::vec3 Transform::Up() const {
    return glm::normalize(Rotation() * glm::vec3(0, 1, 0));
}

glm::vec3 Transform::TransformPoint(glm::vec3 point) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::TransformDirection(glm::vec3 direction) const {
    // Uses the rotation alone, so the vector keeps its length and neither position nor scale
    // affects it.
    return Rotation() * direction;
}
glm::vec3 Transform::InverseTransformDirection(glm::vec3 direction) const {
    return glm::inverse(Rotation()) * direction;
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 forward = target - Position();
    // Normalizing a vector of zero length would give NaN and spoil the rotation.
    if (glm::length(forward) < 1e-6f) {
        return;
    }
    forward = glm::normalize(forward);
    glm::vec3 right = glm::cross(worldUp, forward);
    if (glm::length(right) < 1e-6f) {
        // Looking straight along the up axis: any right axis will do.
        right = glm::cross(glm::vec3(0, 0, 1), forward);
        // Reached when the up axis and the view direction both lie along z, so that cross product
        // vanishes as well.
        if (glm::length(right) < 1e-6f) {
            right = glm::vec3(1, 0, 0);
        }
    }
    right = glm::normalize(right);
    glm::vec3 up = glm::cross(forward, right);
    // The columns are the images of +x, +y and +z, so the object's +z lands on forward.
    SetRotation(glm::quat_cast(glm::mat3(right, up, forward)));
}

void Transform::Rotate(glm::vec3 eulerDegrees, Space relativeTo) {
    glm::quat delta = EulerToQuat(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch multiplies
        // on the left for the world's axes.
        _localRotation = glm::normalize(_localRotation * delta);
        Moved();
    } else {
        SetRotation(delta * Rotation());
    }
}

Transform* Transform::Parent() const {
    GameObject* parent = GetGameObject().Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& self = GetGameObject();
    if (parent == Parent()) {
        return;
    }
    // Starts at the new parent itself, so parenting an object to itself is refused too. The check
    // comes before Detach, so a throw leaves the hierarchy as it was.
    for (Transform* p = parent; p; p = p->Parent()) {
        if (p == this) {
            throw std::logic_error("Can't parent " + self.Name() + " under its own descendant");
        }
    }
    // The world pose must be read before Detach, while the old parents still determine it.
    glm::vec3 position = Position();
    glm::quat rotation = Rotation();
    glm::vec3 scale = LossyScale();
    World& world = self.GetWorld();
    auto owned = world.Detach(self);
    // Taken off its parent, an object stays in the scene it was in.
    Scene& scene = parent ? *parent->GetGameObject().GetScene() : *self.GetScene();
    world.Attach(std::move(owned), scene, parent ? &parent->GetGameObject() : nullptr);
    if (worldPositionStays) {
        // These setters now convert through the new parent. Without this block the local values
        // stay as they were and the object moves with its new parent's pose.
        SetPosition(position);
        SetRotation(rotation);
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        // World scale 4 under a parent of scale 2 gives local scale 2; the parent's scale must
        // have no zero component.
        _localScale = scale / parentScale;
        Moved();
    }
    world.RefreshSubtree(self);
}

int Transform::ChildCount() const {
    return static_cast<int>(GetGameObject().Children().size());
}

Transform& Transform::GetChild(int index) const {
    const auto& children = GetGameObject().Children();
    if (index < 0 || index >= static_cast<int>(children.size())) {
        throw std::out_of_range("Child index " + std::to_string(index) + " out of range for " + Name());
    }
    return children[static_cast<size_t>(index)]->GetTransform();
}

int Transform::GetSiblingIndex() const {
    const GameObject& self = GetGameObject();
    const auto& list = self.Parent() ? self.Parent()->Children() : self.GetScene()->Roots();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &self) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& self = GetGameObject();
    auto& list = self._parent ? self._parent->_children : self._scene->_roots;
    int current = GetSiblingIndex();
    // An index out of range is pulled to the nearest end: 99 in a list of three becomes 2.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (current == index) {
        return;
    }
    auto owned = std::move(list[static_cast<size_t>(current)]);
    list.erase(list.begin() + current);
    // The index counts positions after the removal: moving A in A B C D to 2 leaves B C D, then
    // gives B C A D.
    list.insert(list.begin() + index, std::move(owned));
    self.GetWorld().HierarchyChanged();
}

void Transform::SetAsLastSibling() {
    const GameObject& self = GetGameObject();
    const auto& list = self.Parent() ? self.Parent()->Children() : self.GetScene()->Roots();
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    // An empty path returns this transform, and a trailing slash changes nothing. The first child
    // with a matching name is taken, with no going back to a later namesake if the rest of the
    // path fails there.
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->GetGameObject().Children()) {
            if (child->Name() == head) {
                next = &child->GetTransform();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

} // namespace Engine
